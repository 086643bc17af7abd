// Archives in the forms the platform writes (hand-built fixtures under
// tests/data/archive/seeds, also the fuzz target's seeds): mutable classes,
// URLs with a base, the module-name alias, XML property lists.

#include "ArchiveTestModel.h"
#include "LogCapture.h"
#include "TestData.h"

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::archive;
using tq::test::Item;
using tq::test::Sample;

namespace {

class ArchiveFixtureTest : public ::testing::Test
{
protected:
    ArchiveResult<std::shared_ptr<Sample>> read(const QString &name)
    {
        return KeyedUnarchiver(*registry).unarchive<Sample>(tq::test::readTestData(QStringLiteral("archive/seeds/") + name));
    }

    std::unique_ptr<ArchiveClassRegistry> registry = tq::test::makeTestRegistry();
};

} // namespace

TEST_F(ArchiveFixtureTest, PlatformFormsReadInBinaryAndXml)
{
    for (const char *name : {"sample-full.bplist", "sample-full.xml", "alias-root.bplist"}) {
        SCOPED_TRACE(name);
        const auto result = read(QString::fromUtf8(name));
        ASSERT_TRUE(result.ok()) << result.error().detail().toStdString();
        const Sample &s = *result.value();
        EXPECT_EQ(s.text, QStringLiteral("Grüße aus Köln")); // NSMutableString
        EXPECT_EQ(s.integer, 42);
        EXPECT_EQ(s.real, 2.5);
        EXPECT_TRUE(s.flag);
        EXPECT_EQ(s.data, QByteArray("\x00\x01\x02", 3)); // NSMutableData
        EXPECT_EQ(s.date, QDateTime(QDate(2023, 3, 8), QTime(20, 26, 40, 500), Qt::UTC));
        EXPECT_EQ(s.uuid, QUuid::fromString(QStringLiteral("6f1c2b9e-0d5e-4a51-9b0a-2c8c3f5d7e11")));
        EXPECT_EQ(s.url, QUrl(QStringLiteral("file:///Users/me/Documents/Notes/changelog.md"))); // base + relative
        EXPECT_EQ(s.words, QStringList({QStringLiteral("alpha"), QStringLiteral("beta")})); // NSMutableArray
        EXPECT_EQ(s.note, QStringLiteral("note"));
        EXPECT_EQ(s.rich.text(), QStringLiteral("Title\nbody text{{tag}}"));

        // Identity across the key, the array and the dictionary.
        ASSERT_TRUE(s.item);
        EXPECT_EQ(s.item->title, QStringLiteral("User"));
        ASSERT_EQ(s.items.size(), 3u);
        EXPECT_EQ(s.items[0], s.item);
        EXPECT_EQ(s.items[2], s.item);
        ASSERT_EQ(s.items[1]->children.size(), 1u);
        EXPECT_EQ(s.items[1]->children[0], s.item);
        EXPECT_EQ(s.byName.value(QStringLiteral("user")), s.item); // NSMutableDictionary
        EXPECT_EQ(s.byName.value(QStringLiteral("loc")), s.items[1]);
    }
}

TEST_F(ArchiveFixtureTest, MissingKeysGiveTheCallersFallbacks)
{
    const auto result = read(QStringLiteral("minimal.bplist"));
    ASSERT_TRUE(result.ok()) << result.error().detail().toStdString();
    const Sample &s = *result.value();
    EXPECT_EQ(s.text, QStringLiteral("fallback"));
    EXPECT_EQ(s.integer, -1);
    EXPECT_EQ(s.real, -1.5);
    EXPECT_TRUE(s.flag);
    EXPECT_TRUE(s.data.isNull());
    EXPECT_FALSE(s.date.isValid());
    EXPECT_TRUE(s.uuid.isNull());
    EXPECT_TRUE(s.url.isEmpty());
    EXPECT_TRUE(s.rich.isEmpty());
    EXPECT_FALSE(s.note.has_value());
    EXPECT_FALSE(s.item);
    EXPECT_TRUE(s.items.empty());
    EXPECT_TRUE(s.byName.isEmpty());
}

TEST_F(ArchiveFixtureTest, AliasOnlyAppliesWhenRegistered)
{
    registry->clear();
    auto fresh = tq::test::makeTestRegistry();
    const auto withAlias = KeyedUnarchiver(*fresh).unarchive<Sample>(
        tq::test::readTestData(QStringLiteral("archive/seeds/alias-root.bplist")));
    EXPECT_TRUE(withAlias.ok());

    ArchiveClassRegistry noAlias;
    noAlias.registerClass<Sample>({"Tallyquill.Sample", "NSObject"}, [](const Sample &, KeyedEncoder &) {},
                                  [](KeyedDecoder &) { return std::make_shared<Sample>(); });
    const auto without = KeyedUnarchiver(noAlias).unarchive<Sample>(
        tq::test::readTestData(QStringLiteral("archive/seeds/alias-root.bplist")));
    ASSERT_FALSE(without.ok());
    EXPECT_EQ(without.error().code(), ArchiveError::Code::WrongRootClass);
}
