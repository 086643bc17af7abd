// Secure reading: the classes accepted at each key, inherited lists,
// wrongly typed values and the root class.

#include "ArchiveTestModel.h"
#include "RawArchive.h"

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::archive;
using tq::test::Item;
using tq::test::RawArchive;
using tq::test::Sample;

namespace {

struct Holder {
    QString text;
    std::shared_ptr<Item> item;
    std::vector<std::shared_ptr<Item>> items;
    QDateTime date;
    QString inheritedText;
};

// A class whose keys are read with lists given by the test.
std::unique_ptr<ArchiveClassRegistry> holderRegistry(ClassList itemClasses, ClassList arrayClasses)
{
    auto registry = tq::test::makeTestRegistry();
    registry->registerClass<Holder>(
        {"Tallyquill.Holder", "NSObject"}, [](const Holder &, KeyedEncoder &) {},
        [itemClasses, arrayClasses](KeyedDecoder &d) {
            auto holder = std::make_shared<Holder>();
            holder->text = d.decodeString("text", QStringLiteral("default"));
            holder->item = d.decodeObject<Item>("item", itemClasses);
            holder->items = d.decodeArray<Item>("items", arrayClasses);
            holder->date = d.decodeDate("date", QDateTime(), ClassList::inherited());
            return holder;
        });
    return registry;
}

struct Archive {
    RawArchive raw;
    std::uint64_t holderClass = raw.addClass("Tallyquill.Holder");
    std::uint64_t itemClass = raw.addClass("Tallyquill.Item");
    std::uint64_t item = raw.addObject(itemClass, {{"title", RawArchive::uid(raw.add(RawArchive::string("tag")))}});
};

} // namespace

TEST(SecureDecodingTest, ClassOutsideTheListFailsTheWholeRead)
{
    Archive a;
    const std::uint64_t arrayClass = a.raw.addClass("NSArray");
    const std::uint64_t items = a.raw.addObject(arrayClass, {{"NS.objects", RawArchive::uids({a.item})}});
    a.raw.setRoot(a.raw.addObject(a.holderClass, {{"items", RawArchive::uid(items)}}));

    // The array's elements are checked against the same list.
    auto noItem = holderRegistry({"Tallyquill.Item"}, {cls::NSArray});
    auto result = KeyedUnarchiver(*noItem).unarchive<Holder>(a.raw.binary());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ArchiveError::Code::ClassNotAllowed);
    EXPECT_TRUE(result.error().detail().contains(QStringLiteral("Tallyquill.Item")));

    auto noArray = holderRegistry({"Tallyquill.Item"}, {"Tallyquill.Item"});
    result = KeyedUnarchiver(*noArray).unarchive<Holder>(a.raw.binary());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ArchiveError::Code::ClassNotAllowed);

    auto both = holderRegistry({"Tallyquill.Item"}, {cls::NSArray, "Tallyquill.Item"});
    result = KeyedUnarchiver(*both).unarchive<Holder>(a.raw.binary());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value()->items.size(), 1u);
    EXPECT_EQ(result.value()->items[0]->title, QStringLiteral("tag"));
}

TEST(SecureDecodingTest, AcceptedClassOfAnotherKindGivesTheFallback)
{
    // "text" holds an array: not a string class, so the read fails; "item"
    // accepts strings too and holds one: not an Item, so it reads as none.
    Archive a;
    const std::uint64_t text = a.raw.add(RawArchive::string("not an item"));
    a.raw.setRoot(a.raw.addObject(a.holderClass, {{"item", RawArchive::uid(text)}, {"text", RawArchive::integer(7)}}));
    auto registry = holderRegistry({"Tallyquill.Item", cls::NSString}, {cls::NSArray, "Tallyquill.Item"});
    const auto result = KeyedUnarchiver(*registry).unarchive<Holder>(a.raw.binary());
    ASSERT_TRUE(result.ok()) << result.error().detail().toStdString();
    EXPECT_FALSE(result.value()->item);
    EXPECT_EQ(result.value()->text, QStringLiteral("default")); // an inline number is no text
}

TEST(SecureDecodingTest, SubclassesAreAcceptedThroughTheirSuperclass)
{
    Archive a;
    const std::uint64_t mutableString = a.raw.addClass("NSMutableString", {"NSMutableString", "NSString", "NSObject"});
    const std::uint64_t text = a.raw.addObject(mutableString, {{"NS.string", RawArchive::string("mutable")}});
    a.raw.setRoot(a.raw.addObject(a.holderClass, {{"text", RawArchive::uid(text)}}));
    auto registry = holderRegistry({"Tallyquill.Item"}, {cls::NSArray});
    const auto result = KeyedUnarchiver(*registry).unarchive<Holder>(a.raw.binary());
    ASSERT_TRUE(result.ok()) << result.error().detail().toStdString();
    EXPECT_EQ(result.value()->text, QStringLiteral("mutable"));
}

TEST(SecureDecodingTest, ArchivedSuperclassListDoesNotWidenWhatIsAccepted)
{
    // A class that claims NSString as its superclass is still not a string.
    Archive a;
    const std::uint64_t fake = a.raw.addClass("EvilString", {"EvilString", "NSString", "NSObject"});
    const std::uint64_t text = a.raw.addObject(fake, {{"NS.string", RawArchive::string("evil")}});
    a.raw.setRoot(a.raw.addObject(a.holderClass, {{"text", RawArchive::uid(text)}}));
    auto registry = holderRegistry({"Tallyquill.Item"}, {cls::NSArray});
    const auto result = KeyedUnarchiver(*registry).unarchive<Holder>(a.raw.binary());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ArchiveError::Code::ClassNotAllowed);
}

TEST(SecureDecodingTest, InheritedListIsTheOneOfTheEnclosingDecode)
{
    Archive a;
    const std::uint64_t dateClass = a.raw.addClass("NSDate");
    const std::uint64_t date = a.raw.addObject(dateClass, {{"NS.time", RawArchive::real(0)}});
    const std::uint64_t holder = a.raw.addObject(a.holderClass, {{"date", RawArchive::uid(date)}});
    const std::uint64_t arrayClass = a.raw.addClass("NSArray");
    const std::uint64_t list = a.raw.addObject(arrayClass, {{"NS.objects", RawArchive::uids({holder})}});
    const std::uint64_t sampleClass = a.raw.addClass("Tallyquill.Sample");
    a.raw.setRoot(a.raw.addObject(sampleClass, {{"holders", RawArchive::uid(list)}}));

    for (bool withDate : {false, true}) {
        ClassList holders = withDate ? ClassList{cls::NSArray, "Tallyquill.Holder", cls::NSDate}
                                     : ClassList{cls::NSArray, "Tallyquill.Holder"};
        auto registry = holderRegistry({"Tallyquill.Item"}, {cls::NSArray});
        std::vector<std::shared_ptr<Holder>> read;
        registry->registerClass<Sample>(
            {"Tallyquill.Sample", "NSObject"}, [](const Sample &, KeyedEncoder &) {},
            [&read, holders](KeyedDecoder &d) {
                read = d.decodeArray<Holder>("holders", holders);
                return std::make_shared<Sample>();
            });
        const auto result = KeyedUnarchiver(*registry).unarchive<Sample>(a.raw.binary());
        EXPECT_EQ(result.ok(), withDate);
        if (withDate) {
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read[0]->date, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
        } else {
            EXPECT_EQ(result.error().code(), ArchiveError::Code::ClassNotAllowed);
        }
    }
}

TEST(SecureDecodingTest, RootMustBeOfTheExpectedClass)
{
    auto registry = tq::test::makeTestRegistry();
    RawArchive raw;
    const std::uint64_t itemClass = raw.addClass("Tallyquill.Item");
    raw.setRoot(raw.addObject(itemClass, {}));
    auto result = KeyedUnarchiver(*registry).unarchive<Sample>(raw.binary());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ArchiveError::Code::WrongRootClass);

    // Listed among the root classes, but not the C++ type asked for.
    result = KeyedUnarchiver(*registry).unarchive<Sample>(raw.binary(), {"Tallyquill.Sample", "Tallyquill.Item"});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ArchiveError::Code::WrongRootClass);

    RawArchive stringRoot;
    stringRoot.setRoot(stringRoot.add(RawArchive::string("just text")));
    result = KeyedUnarchiver(*registry).unarchive<Sample>(stringRoot.binary());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ArchiveError::Code::WrongRootClass);
}

TEST(SecureDecodingTest, UnknownClassAtAnAcceptingKeyFails)
{
    Archive a;
    const std::uint64_t unknownClass = a.raw.addClass("Tallyquill.Unknown");
    const std::uint64_t unknown = a.raw.addObject(unknownClass, {});
    a.raw.setRoot(a.raw.addObject(a.holderClass, {{"item", RawArchive::uid(unknown)}}));
    auto registry = holderRegistry({"Tallyquill.Item", "Tallyquill.Unknown"}, {cls::NSArray});
    const auto result = KeyedUnarchiver(*registry).unarchive<Holder>(a.raw.binary());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), ArchiveError::Code::UnknownClass);
}

TEST(SecureDecodingTest, KeysNobodyAsksForAreNotRead)
{
    // An unknown class under a key that is never read does no harm.
    Archive a;
    const std::uint64_t unknownClass = a.raw.addClass("Tallyquill.Unknown");
    const std::uint64_t unknown = a.raw.addObject(unknownClass, {});
    a.raw.setRoot(a.raw.addObject(a.holderClass, {{"extra", RawArchive::uid(unknown)}}));
    auto registry = holderRegistry({"Tallyquill.Item"}, {cls::NSArray});
    EXPECT_TRUE(KeyedUnarchiver(*registry).unarchive<Holder>(a.raw.binary()).ok());
}

TEST(SecureDecodingTest, FailureInsideANestedObjectFailsTheRead)
{
    auto registry = tq::test::makeTestRegistry();
    registry->registerClass<Item>(
        {"Tallyquill.Item", "NSObject"}, [](const Item &, KeyedEncoder &) {},
        [](KeyedDecoder &d) {
            d.failWithError(ArchiveError(ArchiveError::Code::Corrupt, QStringLiteral("bad item")));
            return std::shared_ptr<Item>();
        });
    Archive a;
    const std::uint64_t sampleClass = a.raw.addClass("Tallyquill.Sample");
    a.raw.setRoot(a.raw.addObject(sampleClass, {{"item", RawArchive::uid(a.item)}}));
    const auto result = KeyedUnarchiver(*registry).unarchive<Sample>(a.raw.binary());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), ArchiveError(ArchiveError::Code::Corrupt, QStringLiteral("bad item")));
}
