// Round trips of every value class through an archive, object identity, and
// the archive's top-level structure as seen by libplist alone.

#include "ArchiveTestModel.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <limits>

using namespace tq;
using namespace tq::archive;
using tq::test::Item;
using tq::test::Sample;

namespace {

class ValueRoundTripTest : public ::testing::Test
{
protected:
    std::shared_ptr<Sample> roundTrip(const std::shared_ptr<Sample> &sample,
                                      KeyedArchiver::Format format = KeyedArchiver::Format::Binary)
    {
        const auto data = KeyedArchiver(*registry).archive(sample, format);
        EXPECT_TRUE(data.ok()) << data.error().detail().toStdString();
        if (!data.ok())
            return nullptr;
        auto read = KeyedUnarchiver(*registry).unarchive<Sample>(data.value());
        EXPECT_TRUE(read.ok()) << read.error().detail().toStdString();
        return read.ok() ? read.value() : nullptr;
    }

    std::unique_ptr<ArchiveClassRegistry> registry = tq::test::makeTestRegistry();
};

std::shared_ptr<Sample> fullSample()
{
    auto sample = std::make_shared<Sample>();
    sample->text = QStringLiteral("Grüße 🚀 \"quoted\" <tag> & more");
    sample->integer = -42;
    sample->real = 3.25;
    sample->flag = true;
    sample->data = QByteArray("\x00\x01\xff binary", 10);
    sample->date = QDateTime(QDate(2024, 2, 29), QTime(13, 45, 12, 345), Qt::UTC);
    sample->uuid = QUuid::fromString(QStringLiteral("{6f1c2b9e-0d5e-4a51-9b0a-2c8c3f5d7e11}"));
    sample->url = QUrl(QStringLiteral("https://example.org/notes?lang=de#latest"));
    sample->rich = AttributedString(QStringLiteral("plain"));
    sample->words = {QStringLiteral("one"), QStringLiteral("two"), QString()};
    sample->note = QStringLiteral("a note");
    return sample;
}

} // namespace

TEST_F(ValueRoundTripTest, EveryValueClassComesBackEqual)
{
    for (auto format : {KeyedArchiver::Format::Binary, KeyedArchiver::Format::Xml}) {
        const auto sample = fullSample();
        const auto read = roundTrip(sample, format);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text, sample->text);
        EXPECT_EQ(read->integer, sample->integer);
        EXPECT_EQ(read->real, sample->real);
        EXPECT_EQ(read->flag, sample->flag);
        EXPECT_EQ(read->data, sample->data);
        EXPECT_EQ(read->date, sample->date);
        EXPECT_EQ(read->uuid, sample->uuid);
        EXPECT_EQ(read->url, sample->url);
        EXPECT_EQ(read->rich, sample->rich);
        EXPECT_EQ(read->words, sample->words);
        EXPECT_EQ(read->note, sample->note);
    }
}

TEST_F(ValueRoundTripTest, EdgeValuesSurvive)
{
    struct Case {
        const char *name;
        std::function<void(Sample &)> set;
    };
    const Case cases[] = {
        {"empty text", [](Sample &s) { s.text = QString(); }},
        {"text that reads like the null marker", [](Sample &s) { s.text = QStringLiteral("$null"); }},
        {"long text", [](Sample &s) { s.text = QString(100000, u'x'); }},
        {"largest integer", [](Sample &s) { s.integer = std::numeric_limits<qint64>::max(); }},
        {"smallest integer", [](Sample &s) { s.integer = std::numeric_limits<qint64>::min(); }},
        {"negative real", [](Sample &s) { s.real = -1e-300; }},
        {"false flag", [](Sample &s) { s.flag = false; }},
        {"empty data", [](Sample &s) { s.data = QByteArray(); }},
        {"date before 2001", [](Sample &s) { s.date = QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40), Qt::UTC); }},
        {"date far ahead", [](Sample &s) { s.date = QDateTime(QDate(2999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC); }},
        {"nil UUID", [](Sample &s) { s.uuid = QUuid(); }},
        {"relative URL", [](Sample &s) { s.url = QUrl(QStringLiteral("documents")); }},
        {"file URL with blanks", [](Sample &s) { s.url = QUrl::fromLocalFile(QStringLiteral("/home/me/My Notes/a b.md")); }},
        {"no words", [](Sample &s) { s.words = {}; }},
        {"no note", [](Sample &s) { s.note.reset(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto sample = fullSample();
        c.set(*sample);
        const auto read = roundTrip(sample);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text, sample->text);
        EXPECT_EQ(read->integer, sample->integer);
        EXPECT_EQ(read->real, sample->real);
        EXPECT_EQ(read->flag, sample->flag);
        EXPECT_EQ(read->data, sample->data);
        EXPECT_EQ(read->date, sample->date);
        EXPECT_EQ(read->uuid, sample->uuid);
        EXPECT_EQ(read->url, sample->url);
        EXPECT_EQ(read->words, sample->words);
        EXPECT_EQ(read->note, sample->note);
    }
}

TEST_F(ValueRoundTripTest, DatesAreSecondsSinceTwoThousandOne)
{
    auto sample = fullSample();
    sample->date = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 30), Qt::UTC);
    const QByteArray data = KeyedArchiver(*registry).archive(sample).value();
    plist_t root = nullptr;
    plist_from_memory(data.constData(), std::uint32_t(data.size()), &root);
    ASSERT_TRUE(root);
    plist_t objects = plist_dict_get_item(root, "$objects");
    bool found = false;
    for (std::uint32_t i = 0; i < plist_array_get_size(objects); ++i) {
        plist_t time = plist_dict_get_item(plist_array_get_item(objects, i), "NS.time");
        if (time) {
            double seconds = 0;
            plist_get_real_val(time, &seconds);
            EXPECT_DOUBLE_EQ(seconds, 90.0);
            found = true;
        }
    }
    plist_free(root);
    EXPECT_TRUE(found);
}

TEST_F(ValueRoundTripTest, SharedObjectsAreWrittenOnceAndReadAsOne)
{
    auto shared = std::make_shared<Item>();
    shared->title = QStringLiteral("User");
    auto other = std::make_shared<Item>();
    other->title = QStringLiteral("User"); // equal title, another object
    auto sample = fullSample();
    sample->item = shared;
    sample->items = {shared, other, shared};
    sample->byName = {{QStringLiteral("first"), shared}, {QStringLiteral("second"), other}};

    const QByteArray data = KeyedArchiver(*registry).archive(sample).value();
    const auto read = KeyedUnarchiver(*registry).unarchive<Sample>(data).value();
    ASSERT_TRUE(read && read->item);
    ASSERT_EQ(read->items.size(), 3u);
    EXPECT_EQ(read->items[0], read->item);
    EXPECT_EQ(read->items[2], read->item);
    EXPECT_NE(read->items[1], read->item);
    EXPECT_EQ(read->byName.value(QStringLiteral("first")), read->item);
    EXPECT_EQ(read->byName.value(QStringLiteral("second")), read->items[1]);
    EXPECT_EQ(read->item->id, shared->id);
    EXPECT_EQ(read->items[1]->id, other->id);

    // Two Item objects in the archive, whatever the number of references.
    plist_t root = nullptr;
    plist_from_memory(data.constData(), std::uint32_t(data.size()), &root);
    plist_t objects = plist_dict_get_item(root, "$objects");
    int items = 0;
    for (std::uint32_t i = 0; i < plist_array_get_size(objects); ++i) {
        plist_t title = plist_dict_get_item(plist_array_get_item(objects, i), "title");
        items += title ? 1 : 0;
    }
    plist_free(root);
    EXPECT_EQ(items, 2);
}

TEST_F(ValueRoundTripTest, ObjectGraphWithCycleIsWrittenButRejectedOnReading)
{
    // The writer keeps identity even for a cycle; the reader refuses an
    // object that contains itself instead of recursing.
    auto a = std::make_shared<Item>();
    auto b = std::make_shared<Item>();
    a->children = {b};
    b->children = {a};
    auto sample = fullSample();
    sample->item = a;
    const auto data = KeyedArchiver(*registry).archive(sample);
    ASSERT_TRUE(data.ok());
    const auto read = KeyedUnarchiver(*registry).unarchive<Sample>(data.value());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().code(), ArchiveError::Code::ReferenceCycle);
    a->children.clear(); // let the test's own graph go
}

TEST_F(ValueRoundTripTest, TopLevelStructureIsTheKeyedArchiveFormat)
{
    auto sample = fullSample();
    sample->item = std::make_shared<Item>();
    const QByteArray data = KeyedArchiver(*registry).archive(sample).value();
    ASSERT_TRUE(data.startsWith("bplist00"));

    plist_t root = nullptr;
    plist_from_memory(data.constData(), std::uint32_t(data.size()), &root);
    ASSERT_TRUE(root);
    ASSERT_EQ(plist_get_node_type(root), PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(root), 4u);
    EXPECT_EQ(plist_string_val_compare(plist_dict_get_item(root, "$archiver"), "NSKeyedArchiver"), 0);
    EXPECT_EQ(plist_uint_val_compare(plist_dict_get_item(root, "$version"), 100000), 0);
    plist_t top = plist_dict_get_item(root, "$top");
    ASSERT_EQ(plist_get_node_type(top), PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(top), 1u);
    plist_t rootUid = plist_dict_get_item(top, "root");
    ASSERT_EQ(plist_get_node_type(rootUid), PLIST_UID);
    std::uint64_t rootIndex = 0;
    plist_get_uid_val(rootUid, &rootIndex);

    plist_t objects = plist_dict_get_item(root, "$objects");
    ASSERT_EQ(plist_get_node_type(objects), PLIST_ARRAY);
    EXPECT_EQ(plist_string_val_compare(plist_array_get_item(objects, 0), "$null"), 0);
    plist_t rootObject = plist_array_get_item(objects, std::uint32_t(rootIndex));
    ASSERT_EQ(plist_get_node_type(rootObject), PLIST_DICT);

    // Keys are the property names; the class record names the class chain.
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(rootObject, "integer")), PLIST_UINT);
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(rootObject, "flag")), PLIST_BOOLEAN);
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(rootObject, "real")), PLIST_REAL);
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(rootObject, "text")), PLIST_UID);
    std::uint64_t classIndex = 0;
    plist_get_uid_val(plist_dict_get_item(rootObject, "$class"), &classIndex);
    plist_t record = plist_array_get_item(objects, std::uint32_t(classIndex));
    EXPECT_EQ(plist_string_val_compare(plist_dict_get_item(record, "$classname"), "Tallyquill.Sample"), 0);
    plist_t chain = plist_dict_get_item(record, "$classes");
    ASSERT_EQ(plist_array_get_size(chain), 2u);
    EXPECT_EQ(plist_string_val_compare(plist_array_get_item(chain, 0), "Tallyquill.Sample"), 0);
    EXPECT_EQ(plist_string_val_compare(plist_array_get_item(chain, 1), "NSObject"), 0);

    // Platform values use the platform's own archived forms.
    std::uint64_t uuidIndex = 0;
    plist_get_uid_val(plist_dict_get_item(rootObject, "uuid"), &uuidIndex);
    plist_t uuid = plist_array_get_item(objects, std::uint32_t(uuidIndex));
    std::uint64_t length = 0;
    plist_get_data_ptr(plist_dict_get_item(uuid, "NS.uuidbytes"), &length);
    EXPECT_EQ(length, 16u);
    std::uint64_t urlIndex = 0;
    plist_get_uid_val(plist_dict_get_item(rootObject, "url"), &urlIndex);
    plist_t url = plist_array_get_item(objects, std::uint32_t(urlIndex));
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(url, "NS.base")), PLIST_UID);
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(url, "NS.relative")), PLIST_UID);
    plist_free(root);
}

TEST_F(ValueRoundTripTest, UnregisteredClassFailsTheWrite)
{
    struct Stray {};
    ArchiveClassRegistry registryWithStray;
    registryWithStray.registerClass<Item>(
        {"Tallyquill.Item", "NSObject"},
        [](const Item &, KeyedEncoder &e) { e.encodeObject("stray", std::make_shared<Stray>()); },
        [](KeyedDecoder &) { return std::make_shared<Item>(); });
    const auto data = KeyedArchiver(registryWithStray).archive(std::make_shared<Item>());
    ASSERT_FALSE(data.ok());
    EXPECT_EQ(data.error().code(), ArchiveError::Code::EncodingFailed);
}
