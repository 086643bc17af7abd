// The in-place reader of binary property lists: values as libplist gives
// them, and every malformed or oversized list refused before anything is
// read.

#include "HandWrittenPlist.h"
#include "archive/BinaryPlistReader.h"
#include "archive/BinaryPlistWriter.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using tq::archive::writeBinaryPlist;
using tq::test::handWrittenBinaryPlist;
using tq::archive::detail::BinaryPlistReader;
using Type = BinaryPlistReader::Type;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

QByteArray ascii(const QByteArray &text)
{
    return char(0x50 | text.size()) + text;
}

QByteArray array(std::initializer_list<int> refs)
{
    QByteArray out(1, char(0xA0 | refs.size()));
    for (int ref : refs)
        out.append(char(ref));
    return out;
}

QByteArray fromTree(plist_t root)
{
    const QByteArray data = writeBinaryPlist(root);
    plist_free(root);
    return data;
}

} // namespace

TEST(BinaryPlistReaderTest, ReadsEveryKindOfValue)
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "yes", plist_new_bool(1));
    plist_dict_set_item(dict, "no", plist_new_bool(0));
    plist_dict_set_item(dict, "small", plist_new_uint(7));
    plist_dict_set_item(dict, "large", plist_new_uint(0x1234567890ULL));
    plist_dict_set_item(dict, "negative", plist_new_uint(std::uint64_t(-42)));
    plist_dict_set_item(dict, "real", plist_new_real(2.5));
    plist_dict_set_item(dict, "bytes", plist_new_data("\x00\x01\x02", 3));
    plist_dict_set_item(dict, "text", plist_new_string("plain"));
    plist_dict_set_item(dict, "unicode", plist_new_string("gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80"));
    plist_dict_set_item(dict, "uid", plist_new_uid(300));
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("a"));
    plist_array_append_item(list, plist_new_uint(2));
    plist_dict_set_item(dict, "list", list);
    const QByteArray data = fromTree(dict);

    BinaryPlistReader reader;
    ASSERT_TRUE(reader.open(data)) << reader.problem().toStdString();
    const auto top = reader.top();
    ASSERT_EQ(reader.type(top), Type::Dictionary);
    EXPECT_EQ(reader.count(top), 11u);
    auto at = [&](const char *key) { return reader.find(top, QLatin1StringView(key)); };
    EXPECT_TRUE(reader.boolean(at("yes")));
    EXPECT_EQ(reader.type(at("no")), Type::Boolean);
    EXPECT_FALSE(reader.boolean(at("no")));
    EXPECT_EQ(reader.integer(at("small")), 7u);
    EXPECT_EQ(reader.integer(at("large")), 0x1234567890ULL);
    EXPECT_EQ(qint64(reader.integer(at("negative"))), -42);
    EXPECT_EQ(reader.real(at("real")), 2.5);
    EXPECT_EQ(reader.data(at("bytes")), QByteArrayView("\x00\x01\x02", 3));
    EXPECT_EQ(reader.string(at("text")), QStringLiteral("plain"));
    EXPECT_TRUE(reader.stringEquals(at("text"), QLatin1StringView("plain")));
    EXPECT_FALSE(reader.stringEquals(at("text"), QLatin1StringView("plai")));
    EXPECT_EQ(reader.string(at("unicode")), QString::fromUtf8("gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80"));
    EXPECT_EQ(reader.uid(at("uid")), 300u);
    const auto items = at("list");
    ASSERT_EQ(reader.type(items), Type::Array);
    ASSERT_EQ(reader.count(items), 2u);
    EXPECT_EQ(reader.string(reader.element(items, 0)), QStringLiteral("a"));
    EXPECT_EQ(reader.integer(reader.element(items, 1)), 2u);
    EXPECT_EQ(reader.element(items, 2), BinaryPlistReader::kNoObject);
    EXPECT_EQ(at("missing"), BinaryPlistReader::kNoObject);

    // Asking the wrong kind gives empty values, never garbage.
    EXPECT_EQ(reader.integer(at("text")), 0u);
    EXPECT_TRUE(reader.string(at("small")).isNull());
    EXPECT_EQ(reader.count(at("text")), 0u);
    EXPECT_EQ(reader.element(at("text"), 0), BinaryPlistReader::kNoObject);
}

TEST(BinaryPlistReaderTest, ReadsTheEncodingsOtherWritersUse)
{
    struct Case {
        const char *name;
        QByteArray object;
        std::function<void(const BinaryPlistReader &, BinaryPlistReader::Object)> check;
    };
    const Case cases[] = {
        {"an integer of 16 bytes keeps its low 64 bits",
         bytes({0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5}),
         [](const BinaryPlistReader &r, auto o) { EXPECT_EQ(r.integer(o), 5u); }},
        {"a four-byte real", bytes({0x22, 0x3F, 0xC0, 0, 0}),
         [](const BinaryPlistReader &r, auto o) { EXPECT_EQ(r.real(o), 1.5); }},
        {"a date", bytes({0x33, 0x41, 0xC0, 0, 0, 0, 0, 0, 0}),
         [](const BinaryPlistReader &r, auto o) {
             EXPECT_EQ(r.type(o), Type::Date);
             EXPECT_EQ(r.real(o), 536870912.0);
         }},
        {"a three-byte UID", bytes({0x82, 0x01, 0x00, 0x02}),
         [](const BinaryPlistReader &r, auto o) { EXPECT_EQ(r.uid(o), 65538u); }},
        {"an ASCII string ends at its first NUL", ascii(QByteArray("ab\0cd", 5)),
         [](const BinaryPlistReader &r, auto o) {
             EXPECT_EQ(r.string(o), QStringLiteral("ab"));
             EXPECT_TRUE(r.stringEquals(o, QLatin1StringView("ab")));
         }},
        {"a string with a length of its own", QByteArray("\x5F\x10\x03xyz", 6),
         [](const BinaryPlistReader &r, auto o) { EXPECT_EQ(r.string(o), QStringLiteral("xyz")); }},
        {"UTF-16 with a lone trail surrogate drops it", bytes({0x63, 0, 'a', 0xDC, 0, 0, 'b'}),
         [](const BinaryPlistReader &r, auto o) { EXPECT_EQ(r.string(o), QStringLiteral("ab")); }},
        {"UTF-16 with two leads drops both", bytes({0x63, 0xD8, 0x3D, 0xD8, 0x3D, 0, 'c'}),
         [](const BinaryPlistReader &r, auto o) { EXPECT_EQ(r.string(o), QStringLiteral("c")); }},
        {"UTF-16 loses a leading byte-order mark, except when compared", bytes({0x62, 0xFE, 0xFF, 0, 'k'}),
         [](const BinaryPlistReader &r, auto o) {
             EXPECT_EQ(r.string(o), QStringLiteral("k"));
             EXPECT_FALSE(r.stringEquals(o, QLatin1StringView("k")));
         }},
        {"UTF-16 pairs a lead with the next trail across text", bytes({0x63, 0xD8, 0x3D, 0, 'x', 0xDE, 0x00}),
         [](const BinaryPlistReader &r, auto o) { EXPECT_EQ(r.string(o), QStringLiteral("x") + QString::fromUtf8("\xf0\x9f\x98\x80")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BinaryPlistReader reader;
        const QByteArray data = handWrittenBinaryPlist({array({1}), c.object});
        ASSERT_TRUE(reader.open(data)) << reader.problem().toStdString();
        c.check(reader, reader.element(reader.top(), 0));
    }
}

TEST(BinaryPlistReaderTest, SetsReadAsArraysAndDuplicateKeysFindTheFirst)
{
    BinaryPlistReader reader;
    // {"k": 1, "k": 2} and a set of both numbers.
    const QByteArray data = handWrittenBinaryPlist({array({1, 6}), bytes({0xD2, 2, 2, 3, 4}), ascii("k"), bytes({0x10, 1}),
                                         bytes({0x10, 2}), ascii("v"), bytes({0xC2, 3, 4})});
    ASSERT_TRUE(reader.open(data)) << reader.problem().toStdString();
    const auto dict = reader.element(reader.top(), 0);
    EXPECT_EQ(reader.integer(reader.find(dict, QLatin1StringView("k"))), 1u);
    EXPECT_EQ(reader.integer(reader.value(dict, 1)), 2u);
    const auto set = reader.element(reader.top(), 1);
    ASSERT_EQ(reader.type(set), Type::Array);
    EXPECT_EQ(reader.integer(reader.element(set, 1)), 2u);
    // The unused object 5 was never checked: nothing is read from it.
    EXPECT_EQ(reader.type(5), Type::Invalid);
    EXPECT_EQ(reader.type(99), Type::Invalid);
    EXPECT_TRUE(reader.string(5).isNull());
}

TEST(BinaryPlistReaderTest, RefusesMalformedLists)
{
    auto trailerPatched = [](int at, char value) {
        QByteArray data = handWrittenBinaryPlist({array({})});
        data[data.size() - 32 + at] = value;
        return data;
    };
    struct Case {
        const char *name;
        QByteArray data;
        bool limit;
    };
    std::vector<QByteArray> chain;
    for (int i = 0; i < 70; ++i)
        chain.push_back(array({i + 1}));
    chain.push_back(bytes({0x10, 0}));
    std::vector<QByteArray> doubling;
    for (int i = 0; i < 30; ++i)
        doubling.push_back(array({i + 1, i + 1}));
    doubling.push_back(bytes({0x10, 0}));
    const Case cases[] = {
        {"too short", QByteArray("bplist00"), false},
        {"another format", QByteArray("bplist01") + handWrittenBinaryPlist({array({})}).mid(8), false},
        {"no objects", trailerPatched(15, 0), false},
        {"top out of range", trailerPatched(23, 5), false},
        {"offset table out of range", trailerPatched(30, 0x70), false},
        {"reference size zero", trailerPatched(7, 0), false},
        {"object offset inside the header", [] {
             QByteArray data = handWrittenBinaryPlist({array({})});
             data[data.size() - 34] = 0;
             data[data.size() - 33] = 3;
             return data;
         }(), false},
        {"reference out of range", handWrittenBinaryPlist({array({7})}), false},
        {"array that contains itself", handWrittenBinaryPlist({array({0})}), false},
        {"cycle through two arrays", handWrittenBinaryPlist({array({1}), array({0})}), false},
        {"references running into the offset table", handWrittenBinaryPlist({bytes({0x10, 0}), bytes({0xA2, 0})}, 1), false},
        {"dictionary key that is no string", handWrittenBinaryPlist({array({1}), bytes({0xD1, 2, 2}), bytes({0x10, 1})}), false},
        {"integer of 32 bytes", handWrittenBinaryPlist({array({1}), QByteArray(1, char(0x15)) + QByteArray(32, '\0')}), false},
        {"real of two bytes", handWrittenBinaryPlist({array({1}), bytes({0x21, 0, 0})}), false},
        {"string longer than the list", handWrittenBinaryPlist({array({1}), bytes({0x5F, 0x10, 0x7F, 'a'})}), false},
        {"empty UTF-16 string", handWrittenBinaryPlist({array({1}), bytes({0x60})}), false},
        {"unknown marker", handWrittenBinaryPlist({array({1}), bytes({0x70})}), false},
        {"null marker", handWrittenBinaryPlist({array({1}), bytes({0x00})}), false},
        {"UID beyond 32 bits", handWrittenBinaryPlist({array({1}), bytes({0x84, 1, 0, 0, 0, 0})}), false},
        {"nested deeper than the limit", handWrittenBinaryPlist(chain), true},
        {"expanding to a billion nodes", handWrittenBinaryPlist(doubling), true},
    };
    BinaryPlistReader::Limits limits;
    limits.maxDepth = 64;
    limits.maxNodes = 1'000'000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BinaryPlistReader reader;
        EXPECT_FALSE(reader.open(c.data, limits));
        EXPECT_FALSE(reader.problem().isEmpty());
        EXPECT_EQ(reader.limitExceeded(), c.limit);
        EXPECT_EQ(reader.type(0), Type::Invalid);
        EXPECT_EQ(reader.count(reader.top()), 0u);
        if (!c.limit) {
            // libplist refuses them as well.
            plist_t root = nullptr;
            plist_from_bin(c.data.constData(), std::uint32_t(c.data.size()), &root);
            EXPECT_EQ(root, nullptr);
            plist_free(root);
        }
    }
}

TEST(BinaryPlistReaderTest, SharedObjectsCountOncePerReference)
{
    // One 1000-byte string referenced 50 times: small on disk, 50 copies in
    // a tree.
    std::vector<QByteArray> objects{QByteArray(1, char(0xAF)) + bytes({0x10, 50}) + QByteArray(50, char(1)),
                                    QByteArray("\x5F\x11\x03\xE8", 4) + QByteArray(1000, 's')};
    const QByteArray data = handWrittenBinaryPlist(objects);
    BinaryPlistReader reader;
    ASSERT_TRUE(reader.open(data)) << reader.problem().toStdString();
    EXPECT_EQ(reader.shape().nodes, 51u);
    EXPECT_GE(reader.shape().bytes, 50u * 1000u);
    EXPECT_EQ(reader.shape().depth, 2);

    BinaryPlistReader::Limits limits;
    limits.maxBytes = 40'000;
    EXPECT_FALSE(reader.open(data, limits));
    EXPECT_TRUE(reader.limitExceeded());
    limits = {};
    limits.maxNodes = 50;
    EXPECT_FALSE(reader.open(data, limits));
    EXPECT_TRUE(reader.limitExceeded());

    // Distinct objects beyond the limits are refused as well.
    std::vector<QByteArray> many{QByteArray(1, char(0xAF)) + bytes({0x11, 0x03, 0xE8})};
    for (int i = 1; i <= 1000; ++i) {
        many[0].append(char(i >> 8));
        many[0].append(char(i & 0xFF));
        many.push_back(bytes({0x10, i & 0x7F}));
    }
    QByteArray flat = handWrittenBinaryPlist(many, 0, 2);
    limits = {};
    ASSERT_TRUE(reader.open(flat, limits)) << reader.problem().toStdString();
    EXPECT_EQ(reader.shape().nodes, 1001u);
    limits.maxNodes = 999;
    EXPECT_FALSE(reader.open(flat, limits));
    EXPECT_TRUE(reader.limitExceeded());
    limits = {};
    limits.maxBytes = 20'000;
    EXPECT_FALSE(reader.open(flat, limits));
    EXPECT_TRUE(reader.limitExceeded());
}
