#pragma once

// Binary property lists written byte by byte, for tests that need lists no
// writer would make.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace tq::test {

// Objects in their encoded form, `refSize`-byte references, two-byte offsets.
inline QByteArray handWrittenBinaryPlist(const std::vector<QByteArray> &objects, std::uint64_t top = 0,
                                         int refSize = 1)
{
    QByteArray out("bplist00");
    std::vector<quint16> offsets;
    for (const QByteArray &object : objects) {
        offsets.push_back(quint16(out.size()));
        out += object;
    }
    const auto tableOffset = quint64(out.size());
    for (quint16 offset : offsets) {
        out.append(char(offset >> 8));
        out.append(char(offset & 0xFF));
    }
    QByteArray trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = char(refSize);
    auto put = [&](int at, quint64 value) {
        for (int i = 7; i >= 0; --i, value >>= 8)
            trailer[at + i] = char(value & 0xFF);
    };
    put(8, objects.size());
    put(16, top);
    put(24, tableOffset);
    return out + trailer;
}

} // namespace tq::test
