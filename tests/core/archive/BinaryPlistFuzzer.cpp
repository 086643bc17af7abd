// libFuzzer target: reads any bytes as a binary property list both with
// BinaryPlistReader and with libplist. Whatever the reader's walk admits (a
// sound structure within the limits of a keyed-archive read, the checks that
// stood before libplist when it read the documents) must read to the same
// values with both, or be refused by both.
//
// Deliberate differences, and how the comparison treats them:
// - lists the walk refuses for their structure or limits are not given to
//   libplist at all, since it may expand them beyond any memory or stack;
// - dates are compared by kind only: the codec reads no date values, and
//   libplist offers them only cut to whole microseconds.

#include "archive/BinaryPlistReader.h"
#include "archive/PropertyListGuard.h"

#include <QByteArray>
#include <QString>

#include <plist/plist.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using tq::archive::detail::BinaryPlistReader;
using Object = BinaryPlistReader::Object;
using Type = BinaryPlistReader::Type;

namespace {

[[noreturn]] void mismatch(const char *what)
{
    std::fprintf(stderr, "BinaryPlistReader and libplist differ: %s\n", what);
    std::abort();
}

QString libplistString(plist_t node)
{
    std::uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return QString::fromUtf8(text, qsizetype(length));
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void compare(const BinaryPlistReader &reader, plist_t root)
{
    std::vector<std::pair<Object, plist_t>> pending{{reader.top(), root}};
    while (!pending.empty()) {
        const auto [object, node] = pending.back();
        pending.pop_back();
        const Type type = reader.type(object);
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN:
            if (type != Type::Boolean || reader.boolean(object) != bool(plist_bool_val_is_true(node)))
                mismatch("Boolean");
            break;
        case PLIST_UINT: {
            std::uint64_t value = 0;
            plist_get_uint_val(node, &value);
            if (type != Type::Integer || reader.integer(object) != value)
                mismatch("integer");
            break;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            if (type != Type::Real || !sameBits(reader.real(object), value))
                mismatch("real");
            break;
        }
        case PLIST_DATE:
            if (type != Type::Date)
                mismatch("date");
            break;
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char *bytes = plist_get_data_ptr(node, &length);
            if (type != Type::Data || reader.data(object) != QByteArrayView(bytes, qsizetype(length)))
                mismatch("data");
            break;
        }
        case PLIST_STRING:
            if (type != Type::String || reader.string(object) != libplistString(node)) {
                std::fprintf(stderr, "reader: %s\nlibplist: %s\n", reader.string(object).toUtf8().toHex(' ').constData(),
                             libplistString(node).toUtf8().toHex(' ').constData());
                mismatch("string");
            }
            break;
        case PLIST_UID: {
            std::uint64_t value = 0;
            plist_get_uid_val(node, &value);
            if (type != Type::Uid || reader.uid(object) != value)
                mismatch("UID");
            break;
        }
        case PLIST_ARRAY: {
            const std::uint32_t count = plist_array_get_size(node);
            if (type != Type::Array || reader.count(object) != count)
                mismatch("array");
            for (std::uint32_t i = 0; i < count; ++i)
                pending.emplace_back(reader.element(object, i), plist_array_get_item(node, i));
            break;
        }
        case PLIST_DICT: {
            const std::uint32_t count = plist_dict_get_size(node);
            if (type != Type::Dictionary || reader.count(object) != count)
                mismatch("dictionary");
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (std::uint32_t i = 0; i < count; ++i) {
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, nullptr, &value);
                plist_t keyNode = value ? plist_dict_item_get_key(value) : nullptr;
                if (!keyNode)
                    mismatch("dictionary entries");
                pending.emplace_back(reader.value(object, i), value);
                QString ours = reader.string(reader.key(object, i));
                if (const qsizetype nul = ours.indexOf(QChar(0)); nul >= 0) {
                    // UTF-16 with a NUL inside: libplist's key getter
                    // asserts on it, its comparison stops at the NUL.
                    // string() drops a leading byte-order mark, the key keeps it.
                    ours.truncate(nul);
                    const QByteArray text = ours.toUtf8();
                    if (plist_key_val_compare(keyNode, text.constData()) != 0
                        && plist_key_val_compare(keyNode, ("\xEF\xBB\xBF" + text).constData()) != 0)
                        mismatch("dictionary key with a NUL");
                    continue;
                }
                char *key = nullptr;
                plist_get_key_val(keyNode, &key);
                const QByteArray keyText(key ? key : "");
                std::free(key);
                if (ours != QString::fromUtf8(keyText))
                    mismatch("dictionary key");
                // Looking a key up finds the same entry as libplist does
                // (the first of equal keys).
                bool ascii = true;
                for (char c : keyText)
                    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
                if (ascii) {
                    const Object found = reader.find(object, QLatin1StringView(keyText));
                    plist_t expected = plist_dict_get_item(node, keyText.constData());
                    if (found == BinaryPlistReader::kNoObject || !expected)
                        mismatch("dictionary lookup");
                    pending.emplace_back(found, expected);
                }
            }
            std::free(iter);
            break;
        }
        default:
            mismatch("a kind the reader does not know");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!bytes.startsWith("bplist00") || size > 0xFFFFFFFFu)
        return 0;
    BinaryPlistReader reader;
    const bool ok = reader.open(bytes, tq::archive::detail::binaryListLimits(size));
    // Accessors never read outside the list, whatever they are asked.
    for (Object object : {Object(0), Object(size / 2), BinaryPlistReader::kNoObject}) {
        (void)reader.string(object);
        (void)reader.find(object, QLatin1StringView("$class"));
        (void)reader.element(object, 0);
    }
    if (!ok && (reader.limitExceeded() || reader.shape().nodes == 0))
        return 0;

    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char *>(data), std::uint32_t(size), &root);
    if (!ok) {
        if (root)
            mismatch("libplist reads a list the reader refuses");
        return 0;
    }
    if (!root)
        mismatch("the reader reads a list libplist refuses");
    compare(reader, root);
    plist_free(root);
    return 0;
}
