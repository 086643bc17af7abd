// The archive writer's own property-list output: graphs large enough to grow
// the reference sizes, texts stored once and cleaned alike, and dictionary
// keys taken by their text.

#include "ArchiveTestModel.h"
#include "archive/BinaryPlistWriter.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace tq;
using namespace tq::archive;
using tq::test::Item;
using tq::test::Sample;

namespace {

using PlistPtr = std::unique_ptr<void, decltype(&plist_free)>;

PlistPtr parse(const QByteArray &bytes)
{
    plist_t node = nullptr;
    plist_from_memory(bytes.constData(), static_cast<std::uint32_t>(bytes.size()), &node);
    return PlistPtr(node, &plist_free);
}

std::uint64_t bigEndian(const QByteArray &bytes, qsizetype at, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// The "$objects" entry a UID in dict under key points at.
plist_t objectAt(plist_t objects, plist_t dict, const char *key)
{
    plist_t uid = plist_dict_get_item(dict, key);
    if (!uid || plist_get_node_type(uid) != PLIST_UID)
        return nullptr;
    std::uint64_t index = 0;
    plist_get_uid_val(uid, &index);
    return plist_array_get_item(objects, static_cast<std::uint32_t>(index));
}

plist_t rootObject(plist_t archive)
{
    plist_t objects = plist_dict_get_item(archive, "$objects");
    return objectAt(objects, plist_dict_get_item(archive, "$top"), "root");
}

int stringObjectsEqualTo(plist_t archive, const char *utf8)
{
    plist_t objects = plist_dict_get_item(archive, "$objects");
    int count = 0;
    // The iterator: libplist indexes parsed arrays in linear time.
    plist_array_iter iter = nullptr;
    plist_array_new_iter(objects, &iter);
    for (plist_t item = nullptr;;) {
        plist_array_next_item(objects, iter, &item);
        if (!item)
            break;
        if (plist_get_node_type(item) == PLIST_STRING && plist_string_val_compare(item, utf8) == 0)
            ++count;
    }
    std::free(iter);
    return count;
}

// A class that writes its keys from one buffer, whose text changes between
// the keys, and writes one key twice.
struct Reused {
};

std::unique_ptr<ArchiveClassRegistry> registryWithReusedKeys()
{
    auto registry = tq::test::makeTestRegistry();
    registry->registerClass<Reused>(
        {"Tallyquill.Reused", "NSObject"},
        [](const Reused &, KeyedEncoder &e) {
            char key[16];
            std::strcpy(key, "alpha");
            e.encodeInteger(key, 1);
            std::strcpy(key, "beta");
            e.encodeInteger(key, 2);
            std::strcpy(key, "gamma");
            e.encodeString(key, QStringLiteral("third"));
            e.encodeInteger("alpha", 3);
        },
        [](KeyedDecoder &) { return std::make_shared<Reused>(); });
    return registry;
}

} // namespace

TEST(KeyedArchiverTest, LargeGraphsGrowTheReferenceSizesAndReadBack)
{
    // Each item is about fifteen objects of the property list: one item
    // needs 1-byte references, a hundred 2-byte, six thousand 4-byte ones.
    struct Case {
        int items;
        int refSize;
    };
    const auto registry = tq::test::makeTestRegistry();
    for (const Case c : {Case{1, 1}, Case{100, 2}, Case{6000, 4}}) {
        SCOPED_TRACE(c.items);
        auto sample = std::make_shared<Sample>();
        sample->text = QStringLiteral("item 7");
        for (int i = 0; i < c.items; ++i) {
            auto item = std::make_shared<Item>();
            item->title = QStringLiteral("item %1").arg(i % 50);
            if (i % 3 == 0)
                item->title += QStringLiteral(" – Grüße 🚀");
            sample->items.push_back(item);
            sample->byName.insert(QStringLiteral("n%1").arg(i), item);
        }
        sample->item = sample->items.back();

        const auto data = KeyedArchiver(*registry).archive(sample);
        ASSERT_TRUE(data.ok()) << data.error().detail().toStdString();
        const QByteArray &bytes = data.value();
        const qsizetype trailer = bytes.size() - 32;
        const int offsetSize = bytes.at(trailer + 6);
        EXPECT_EQ(bytes.at(trailer + 7), c.refSize);
        const std::uint64_t count = bigEndian(bytes, trailer + 8, 8);
        const std::uint64_t offsetTable = bigEndian(bytes, trailer + 24, 8);
        EXPECT_EQ(bigEndian(bytes, trailer + 16, 8), 0u);
        EXPECT_EQ(offsetTable + count * std::uint64_t(offsetSize) + 32, std::uint64_t(bytes.size()));
        // Every offset points inside the objects, the first right after the header.
        EXPECT_EQ(bigEndian(bytes, qsizetype(offsetTable), offsetSize), 8u);
        EXPECT_LT(bigEndian(bytes, qsizetype(offsetTable + (count - 1) * std::uint64_t(offsetSize)), offsetSize),
                  offsetTable);

        const PlistPtr parsed = parse(bytes);
        ASSERT_TRUE(parsed);
        // libplist's tree written again through the other entry point gives
        // the same bytes.
        EXPECT_EQ(writeBinaryPlist(parsed.get()), bytes);
        EXPECT_EQ(stringObjectsEqualTo(parsed.get(), "item 7"), 1);

        const auto read = KeyedUnarchiver(*registry).unarchive<Sample>(bytes);
        ASSERT_TRUE(read.ok()) << read.error().detail().toStdString();
        const Sample &back = *read.value();
        ASSERT_EQ(back.items.size(), sample->items.size());
        for (std::size_t i = 0; i < back.items.size(); ++i) {
            ASSERT_EQ(back.items[i]->id, sample->items[i]->id);
            ASSERT_EQ(back.items[i]->title, sample->items[i]->title);
            // One object per item, however often the graph refers to it.
            ASSERT_EQ(back.byName.value(QStringLiteral("n%1").arg(i)), back.items[i]);
        }
        EXPECT_EQ(back.item, back.items.back());
    }
}

TEST(KeyedArchiverTest, TextsAreStoredOnceAndCleanedAlike)
{
    struct Case {
        const char *name;
        QString text;
        QString read;
    };
    const QChar nul(u'\0');
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"ascii", QStringLiteral("plain words"), QStringLiteral("plain words")},
        {"latin", QStringLiteral("Grüße"), QStringLiteral("Grüße")},
        {"beyond the basic plane", QStringLiteral("🚀 to 𝄞"), QStringLiteral("🚀 to 𝄞")},
        {"long", QString(300, u'é'), QString(300, u'é')},
        {"nul inside", QStringLiteral("a") + nul + QStringLiteral("b"), QStringLiteral("a\uFFFDb")},
        {"lone high surrogate", QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"), QStringLiteral("x?y")},
        {"lone low surrogate", QString(QChar(0xDC00)), QStringLiteral("?")},
        {"surrogates reversed", QString(QChar(0xDC00)) + QChar(0xD800), QStringLiteral("??")},
    };
    const auto registry = tq::test::makeTestRegistry();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto sample = std::make_shared<Sample>();
        sample->text = c.text;
        // The same text again, and its cleaned form: one string object.
        sample->words = {c.text, c.read, c.text};
        const auto data = KeyedArchiver(*registry).archive(sample);
        ASSERT_TRUE(data.ok());
        const auto read = KeyedUnarchiver(*registry).unarchive<Sample>(data.value());
        ASSERT_TRUE(read.ok()) << read.error().detail().toStdString();
        EXPECT_EQ(read.value()->text, c.read);
        EXPECT_EQ(read.value()->words, QStringList({c.read, c.read, c.read}));

        const PlistPtr parsed = parse(data.value());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(stringObjectsEqualTo(parsed.get(), c.read.toUtf8().constData()), 1);
        EXPECT_EQ(writeBinaryPlist(parsed.get()), data.value());
    }
}

TEST(KeyedArchiverTest, KeysAreTakenByTheirTextAndASecondWriteReplacesTheFirst)
{
    const auto registry = registryWithReusedKeys();
    // Twice: the second archive starts with the addresses the first one saw.
    for (int run = 0; run < 2; ++run) {
        const auto data = KeyedArchiver(*registry).archive(std::make_shared<Reused>());
        ASSERT_TRUE(data.ok());
        const PlistPtr parsed = parse(data.value());
        ASSERT_TRUE(parsed);
        plist_t object = rootObject(parsed.get());
        ASSERT_TRUE(object);

        const char *expectedKeys[] = {"$class", "alpha", "beta", "gamma"};
        EXPECT_EQ(plist_dict_get_size(object), std::size(expectedKeys));
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(object, &iter);
        for (const char *expected : expectedKeys) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(object, iter, &key, &value);
            EXPECT_STREQ(key, expected);
            std::free(key);
        }
        std::free(iter);
        EXPECT_EQ(plist_uint_val_compare(plist_dict_get_item(object, "alpha"), 3), 0);
        EXPECT_EQ(plist_uint_val_compare(plist_dict_get_item(object, "beta"), 2), 0);
        plist_t third = objectAt(plist_dict_get_item(parsed.get(), "$objects"), object, "gamma");
        EXPECT_EQ(plist_string_val_compare(third, "third"), 0);
    }
}
