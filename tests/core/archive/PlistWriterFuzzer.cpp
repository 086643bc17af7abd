// libFuzzer target: builds a libplist tree from the input bytes, writes it
// with writeBinaryPlist and reads it back with libplist: the tree must come
// back equal, and the trailer must describe the file.

#include "SamePlist.h"
#include "archive/BinaryPlistWriter.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Cursor over the fuzzer's bytes that yields zero once they run out, so generation never fails and
// a given input always builds the same tree.
class Input
{
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) { }

    bool atEnd() const { return m_at >= m_size; }
    // Past the end it returns 0 without advancing, so callers need no bounds checks; atEnd is only
    // consulted to stop filling containers.
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Reads count bytes big-endian. If the input runs out, the missing bytes land as zeros in the
    // low positions: with only 0x01 left, count 2 gives 0x0100. A count above 8 would shift the
    // first bytes out.
    std::uint64_t bytes(int count)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | byte();
        return value;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Chooses 1, 2, 3 or 4 bytes by range. For example, 0xE9 is below 0x800, so it becomes 0xC3 0xA9.
void appendUtf8(std::string &out, std::uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Valid UTF-8 without U+0000 (libplist keeps strings NUL-terminated): ASCII
// mostly, sometimes Latin, other planes of the basic plane, or beyond it.
std::string text(Input &in)
{
    std::string out;
    // Between 0 and 39 code points.
    const int length = in.byte() % 40;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t kind = in.byte();
        std::uint32_t code = 0;
        // The ranges by kind are 0–199 for U+0020..U+007E, 200–219 for U+00A0..U+019F, 220–239 for
        // U+0800..U+D7FF and 240–255 for U+10000..U+10FFFF. None of them reaches U+0000 or a
        // surrogate.
        if (kind < 200)
            code = 0x20 + kind % 0x5F;
        else if (kind < 220)
            code = 0xA0 + std::uint32_t(in.byte());
        else if (kind < 240)
            code = 0x800 + std::uint32_t(in.bytes(2)) % 0xD000; // below the surrogates
        else
            code = 0x10000 + std::uint32_t(in.bytes(3)) % 0x100000;
        appendUtf8(out, code);
    }
    return out;
}

// Passed by reference through the whole recursion, so the cap is on nodes in the entire tree, not
// per level.
struct Budget {
    int nodes = 80000;
};

plist_t make(Input &in, int depth, Budget &budget)
{
    // Once the budget is spent, every further call returns a false bool, which is still a valid
    // node, so containers in progress stay well formed.
    if (--budget.nodes <= 0)
        return plist_new_bool(0);
    const std::uint8_t op = in.byte();
    // Cases 4 and 5 both make strings, so strings come up twice as often as each other kind.
    // Remainder 10 goes to the default case.
    switch (op % 11) {
    case 0:
        // The value comes from bit 4 of op, which is independent of op % 11.
        return plist_new_bool((op & 0x10) != 0);
    case 1:
        // Width of 1 to 8 bytes, so small and full 64-bit values both occur.
        return plist_new_uint(in.bytes(1 + in.byte() % 8));
    case 2:
        // Any bit pattern, including NaNs and infinities; sameTree compares reals bitwise, so each
        // pattern must survive the write.
        return plist_new_real(std::bit_cast<double>(in.bytes(8)));
    case 3:
        // Whole seconds: the binary form keeps a double, which does not
        // round-trip every microsecond libplist can hold.
        return plist_new_date(std::int32_t(std::uint32_t(in.bytes(4))), 0);
    case 4:
    case 5:
        return plist_new_string(text(in).c_str());
    case 6: {
        std::string data;
        // 0 to 63 bytes. Zero bytes are allowed because data carries its own length.
        const int size = in.byte() % 64;
        for (int i = 0; i < size; ++i)
            data += char(in.byte());
        return plist_new_data(data.data(), data.size());
    }
    case 7:
        // A UID of 1 to 4 bytes.
        return plist_new_uid(in.bytes(1 + in.byte() % 4));
    case 8: {
        plist_t array = plist_new_array();
        // At depth 0 the container stays empty. The root starts at 24, so nesting is at most 25
        // levels.
        if (depth > 0) {
            const int count = in.byte() % 24;
            // Stops once the input is exhausted; otherwise zero reads would pad the container with
            // false bools.
            for (int i = 0; i < count && !in.atEnd(); ++i)
                plist_array_append_item(array, make(in, depth - 1, budget));
        }
        return array;
    }
    case 9: {
        plist_t dict = plist_new_dict();
        if (depth > 0) {
            const int count = in.byte() % 24;
            for (int i = 0; i < count && !in.atEnd(); ++i)
                plist_dict_set_item(dict, text(in).c_str(), make(in, depth - 1, budget));
        }
        return dict;
    }
    default: {
        // Many small integers: enough objects for 2- and 4-byte references.
        plist_t array = plist_new_array();
        // If op is below 0x80, count is an even number from 0 to 510. Otherwise it is 1000 plus
        // two bytes: 0x12 0x34 gives 4660 + 1000 = 5660. Each item spends one unit of budget, and
        // the loop stops when the budget reaches zero.
        const int count = op < 0x80 ? int(in.byte()) * 2 : int(in.bytes(2)) + 1000;
        for (int i = 0; i < count && budget.nodes > 0; ++i, --budget.nodes)
            plist_array_append_item(array, plist_new_uint(std::uint64_t(i % 300)));
        return array;
    }
    }
}

// Callers keep at + size within bytes. The trailer reads stay inside the last 32 bytes of a file
// at least 40 long.
std::uint64_t bigEndian(const QByteArray &bytes, qsizetype at, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input in(data, size);
    Budget budget;
    plist_t tree = make(in, 24, budget);
    const QByteArray bytes = tq::archive::writeBinaryPlist(tree);
    // The 8-byte magic plus the 32-byte trailer make 40 bytes, the smallest file possible.
    if (bytes.size() < 40 || !bytes.startsWith("bplist00"))
        abort();
    // In the bplist00 trailer, byte 6 holds the offset width, bytes 8–15 the object count and
    // bytes 24–31 the offset table's position.
    const qsizetype trailer = bytes.size() - 32;
    const int offsetSize = bytes.at(trailer + 6);
    const std::uint64_t count = bigEndian(bytes, trailer + 8, 8);
    const std::uint64_t offsetTable = bigEndian(bytes, trailer + 24, 8);
    // The offset table must end exactly where the trailer begins. For example, a table at 1000
    // with 50 two-byte offsets needs 1000 + 100 + 32 = 1132 bytes.
    if (offsetTable + count * std::uint64_t(offsetSize) + 32 != std::uint64_t(bytes.size()))
        abort();

    plist_t read = nullptr;
    // The return value is ignored; a failed parse shows up as read still being null.
    plist_from_bin(bytes.constData(), std::uint32_t(bytes.size()), &read);
    std::string why;
    if (!read || !tq::test::sameTree(tree, read, why)) {
        std::fprintf(stderr, "read back %s: %s\n", read ? "differs" : "failed", why.c_str());
        abort();
    }
    // Both trees are built or parsed here and belong to this function.
    plist_free(read);
    plist_free(tree);
    return 0;
}
