// Hostile input: every malformed archive is an error, never a crash, a hang
// or unbounded memory. Run under the sanitizers by ./dev test.

#include "ArchiveTestModel.h"
#include "HandWrittenPlist.h"
#include "RawArchive.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tq;
using namespace tq::archive;
using tq::test::handWrittenBinaryPlist;
using tq::test::RawArchive;
using tq::test::Sample;
using Code = ArchiveError::Code;

namespace {

QByteArray arrayOf(std::initializer_list<std::uint8_t> refs)
{
    QByteArray object(1, char(0xA0 | refs.size()));
    for (std::uint8_t ref : refs)
        object.append(char(ref));
    return object;
}

using Build = std::function<QByteArray()>;

struct Case {
    const char *name;
    Build build;
    Code expected;
};

// An archive whose root sample has the keys that `keys` makes.
QByteArray withRoot(const std::function<plist_t(RawArchive &)> &keys)
{
    RawArchive raw;
    const std::uint64_t sampleClass = raw.addClass("Tallyquill.Sample");
    plist_t root = keys(raw);
    plist_dict_set_item(root, "$class", RawArchive::uid(sampleClass));
    raw.setRoot(raw.add(root));
    return raw.binary();
}

// A valid minimal archive, then changed by `tamper`.
QByteArray withTopLevel(const std::function<void(RawArchive &)> &tamper)
{
    RawArchive raw;
    const std::uint64_t sampleClass = raw.addClass("Tallyquill.Sample");
    raw.setRoot(raw.addObject(sampleClass, {}));
    tamper(raw);
    return raw.binary();
}

std::uint64_t classOf(RawArchive &raw, const char *name)
{
    return raw.addClass(name);
}

std::uint64_t attributed(RawArchive &raw, const char *text, plist_t attributes, const QByteArray &runs)
{
    const std::uint64_t dictClass = classOf(raw, "NSDictionary");
    const std::uint64_t empty = raw.addObject(dictClass, {{"NS.keys", RawArchive::uids({})}, {"NS.objects", RawArchive::uids({})}});
    const std::uint64_t arrayClass = classOf(raw, "NSArray");
    const std::uint64_t list = raw.addObject(arrayClass, {{"NS.objects", attributes ? attributes : RawArchive::uids({empty})}});
    const std::uint64_t stringClass = classOf(raw, "NSAttributedString");
    return raw.addObject(stringClass, {{"NSString", RawArchive::uid(raw.add(RawArchive::string(text)))},
                                       {"NSAttributes", RawArchive::uid(list)},
                                       {"NSAttributeInfo", RawArchive::uid(raw.add(RawArchive::data(runs)))}});
}

std::vector<Case> malformedArchives()
{
    return {
        {"empty data", [] { return QByteArray(); }, Code::NotAPropertyList},
        {"plain text", [] { return QByteArray("Tallyquill changelog"); }, Code::NotAPropertyList},
        {"binary header only", [] { return QByteArray("bplist00"); }, Code::NotAPropertyList},
        {"truncated binary", [] { return tq::test::readTestData(QStringLiteral("archive/seeds/sample-full.bplist")).left(1500); },
         Code::NotAPropertyList},
        {"truncated XML", [] { return tq::test::readTestData(QStringLiteral("archive/seeds/sample-full.xml")).left(5000); },
         Code::NotAPropertyList},
        {"property list that is no dictionary",
         [] { return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>"); },
         Code::NotAnArchive},
        {"other archiver", [] { return withTopLevel([](RawArchive &r) { plist_dict_set_item(r.top(), "$archiver", RawArchive::string("NSArchiver")); }); },
         Code::NotAnArchive},
        {"other version", [] { return withTopLevel([](RawArchive &r) { plist_dict_set_item(r.top(), "$version", RawArchive::integer(200000)); }); },
         Code::NotAnArchive},
        {"no objects", [] { return withTopLevel([](RawArchive &r) { plist_dict_remove_item(r.top(), "$objects"); }); }, Code::NotAnArchive},
        {"objects not an array", [] { return withTopLevel([](RawArchive &r) { plist_dict_set_item(r.top(), "$objects", RawArchive::string("x")); }); },
         Code::NotAnArchive},
        {"no null marker", [] { return withTopLevel([](RawArchive &r) { r.replaceObject(0, RawArchive::string("null")); }); }, Code::NotAnArchive},
        {"no top", [] { return withTopLevel([](RawArchive &r) { plist_dict_remove_item(r.top(), "$top"); }); }, Code::NotAnArchive},
        {"no root", [] { return withTopLevel([](RawArchive &r) { plist_dict_remove_item(plist_dict_get_item(r.top(), "$top"), "root"); }); },
         Code::NoRootObject},
        {"root is null", [] { return withTopLevel([](RawArchive &r) { r.setRoot(0); }); }, Code::NoRootObject},
        {"root out of range", [] { return withTopLevel([](RawArchive &r) { r.setRoot(4000); }); }, Code::Corrupt},
        {"root class record out of range", [] {
             return withTopLevel([](RawArchive &r) { r.replaceObject(2, RawArchive::dict({{"$class", RawArchive::uid(77)}})); });
         }, Code::Corrupt},
        {"class that is no class record", [] {
             return withTopLevel([](RawArchive &r) {
                 const std::uint64_t text = r.add(RawArchive::string("Tallyquill.Sample"));
                 r.replaceObject(2, RawArchive::dict({{"$class", RawArchive::uid(text)}}));
             });
         }, Code::Corrupt},
        {"object without class", [] { return withTopLevel([](RawArchive &r) { r.replaceObject(2, RawArchive::dict({})); }); }, Code::Corrupt},
        {"class list that is no array", [] {
             return withTopLevel([](RawArchive &r) { plist_dict_set_item(r.object(1), "$classes", RawArchive::string("NSObject")); });
         }, Code::Corrupt},
        {"object of no archived kind", [] { return withTopLevel([](RawArchive &r) { r.replaceObject(2, RawArchive::uids({1})); }); }, Code::Corrupt},
        {"key UID out of range", [] { return withRoot([](RawArchive &) { return RawArchive::dict({{"text", RawArchive::uid(999)}}); }); },
         Code::Corrupt},
        {"string key holding a number object", [] {
             return withRoot([](RawArchive &r) { return RawArchive::dict({{"text", RawArchive::uid(r.add(RawArchive::integer(3)))}}); });
         }, Code::ClassNotAllowed},
        {"array without elements", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t list = r.addObject(classOf(r, "NSArray"), {});
                 return RawArchive::dict({{"items", RawArchive::uid(list)}});
             });
         }, Code::Corrupt},
        {"array element that is no reference", [] {
             return withRoot([](RawArchive &r) {
                 plist_t elements = plist_new_array();
                 plist_array_append_item(elements, RawArchive::integer(1));
                 const std::uint64_t list = r.addObject(classOf(r, "NSArray"), {{"NS.objects", elements}});
                 return RawArchive::dict({{"items", RawArchive::uid(list)}});
             });
         }, Code::Corrupt},
        {"array element out of range", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t list = r.addObject(classOf(r, "NSArray"), {{"NS.objects", RawArchive::uids({1234})}});
                 return RawArchive::dict({{"items", RawArchive::uid(list)}});
             });
         }, Code::Corrupt},
        {"dictionary with more keys than values", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t key = r.add(RawArchive::string("k"));
                 const std::uint64_t map = r.addObject(classOf(r, "NSDictionary"),
                                                       {{"NS.keys", RawArchive::uids({key, key})}, {"NS.objects", RawArchive::uids({})}});
                 return RawArchive::dict({{"byName", RawArchive::uid(map)}});
             });
         }, Code::Corrupt},
        {"UUID of fifteen bytes", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t uuid = r.addObject(classOf(r, "NSUUID"), {{"NS.uuidbytes", RawArchive::data(QByteArray(15, 'x'))}});
                 return RawArchive::dict({{"uuid", RawArchive::uid(uuid)}});
             });
         }, Code::Corrupt},
        {"date with text for time", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t date = r.addObject(classOf(r, "NSDate"), {{"NS.time", RawArchive::string("yesterday")}});
                 return RawArchive::dict({{"date", RawArchive::uid(date)}});
             });
         }, Code::Corrupt},
        {"date beyond any calendar", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t date = r.addObject(classOf(r, "NSDate"), {{"NS.time", RawArchive::real(1e300)}});
                 return RawArchive::dict({{"date", RawArchive::uid(date)}});
             });
         }, Code::Corrupt},
        {"URL that is its own base", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t urlClass = classOf(r, "NSURL");
                 const std::uint64_t url = r.addObject(urlClass, {{"NS.relative", RawArchive::uid(r.add(RawArchive::string("a")))}});
                 plist_dict_set_item(r.object(url), "NS.base", RawArchive::uid(url));
                 return RawArchive::dict({{"url", RawArchive::uid(url)}});
             });
         }, Code::ReferenceCycle},
        {"item that contains itself", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t itemClass = classOf(r, "Tallyquill.Item");
                 const std::uint64_t arrayClass = classOf(r, "NSArray");
                 const std::uint64_t item = r.addObject(itemClass, {});
                 const std::uint64_t children = r.addObject(arrayClass, {{"NS.objects", RawArchive::uids({item})}});
                 plist_dict_set_item(r.object(item), "children", RawArchive::uid(children));
                 return RawArchive::dict({{"item", RawArchive::uid(item)}});
             });
         }, Code::ReferenceCycle},
        {"objects nested deeper than the limit", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t itemClass = classOf(r, "Tallyquill.Item");
                 const std::uint64_t arrayClass = classOf(r, "NSArray");
                 std::uint64_t inner = r.addObject(itemClass, {});
                 for (int i = 0; i < 300; ++i) {
                     const std::uint64_t children = r.addObject(arrayClass, {{"NS.objects", RawArchive::uids({inner})}});
                     inner = r.addObject(itemClass, {{"children", RawArchive::uid(children)}});
                 }
                 return RawArchive::dict({{"item", RawArchive::uid(inner)}});
             });
         }, Code::LimitExceeded},
        {"attributed string without text", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t text = r.addObject(classOf(r, "NSAttributedString"), {});
                 return RawArchive::dict({{"rich", RawArchive::uid(text)}});
             });
         }, Code::Corrupt},
        {"run table pointing past the attribute list", [] {
             return withRoot([](RawArchive &r) {
                 return RawArchive::dict({{"rich", RawArchive::uid(attributed(r, "abc", nullptr, QByteArray("\x03\x05", 2)))}});
             });
         }, Code::Corrupt},
        {"runs longer than the text", [] {
             return withRoot([](RawArchive &r) {
                 return RawArchive::dict({{"rich", RawArchive::uid(attributed(r, "abc", nullptr, QByteArray("\x02\x00\x02\x00", 4)))}});
             });
         }, Code::Corrupt},
        {"run length cut short", [] {
             return withRoot([](RawArchive &r) {
                 return RawArchive::dict({{"rich", RawArchive::uid(attributed(r, "abc", nullptr, QByteArray("\x83", 1)))}});
             });
         }, Code::Corrupt},
        {"run length of seventy bits", [] {
             return withRoot([](RawArchive &r) {
                 return RawArchive::dict({{"rich", RawArchive::uid(attributed(r, "abc", nullptr, QByteArray(10, char(0xFF)) + '\x01' + '\x00'))}});
             });
         }, Code::Corrupt},
        {"colour that is its own fallback", [] {
             return withRoot([](RawArchive &r) {
                 const std::uint64_t colorClass = classOf(r, "NSColor");
                 const std::uint64_t color = r.addObject(colorClass, {{"NSColorSpace", RawArchive::integer(6)}});
                 plist_dict_set_item(r.object(color), "NSColor", RawArchive::uid(color));
                 const std::uint64_t name = r.add(RawArchive::string("NSColor"));
                 const std::uint64_t dict = r.addObject(classOf(r, "NSDictionary"),
                                                        {{"NS.keys", RawArchive::uids({name})}, {"NS.objects", RawArchive::uids({color})}});
                 return RawArchive::dict({{"rich", RawArchive::uid(attributed(r, "abc", RawArchive::uids({dict}), QByteArray("\x03\x00", 2)))}});
             });
         }, Code::ReferenceCycle},
        {"shared containers that would expand to millions of nodes", [] {
             std::vector<QByteArray> objects;
             for (std::uint8_t i = 0; i < 40; ++i)
                 objects.push_back(arrayOf({std::uint8_t(i + 1), std::uint8_t(i + 1)}));
             objects.push_back(QByteArray("\x10\x00", 2));
             return handWrittenBinaryPlist(objects, 0);
         }, Code::LimitExceeded},
        {"one long string referenced sixteen thousand times", [] {
             return tq::test::readTestData(QStringLiteral("archive/seeds/shared-string.bplist"));
         }, Code::LimitExceeded},
        {"containers shared a thousand times, within the node count", [] {
             return tq::test::readTestData(QStringLiteral("archive/seeds/shared-containers.bplist"));
         }, Code::LimitExceeded},
        {"binary containers nested a hundred deep", [] {
             std::vector<QByteArray> objects;
             for (std::uint8_t i = 0; i < 100; ++i)
                 objects.push_back(arrayOf({std::uint8_t(i + 1)}));
             objects.push_back(QByteArray("\x10\x00", 2));
             return handWrittenBinaryPlist(objects, 0);
         }, Code::LimitExceeded},
        {"binary array that contains itself", [] { return handWrittenBinaryPlist({arrayOf({0})}, 0); }, Code::NotAPropertyList},
        {"binary reference out of range", [] { return handWrittenBinaryPlist({arrayOf({9})}, 0); }, Code::NotAPropertyList},
        {"binary root out of range", [] { return handWrittenBinaryPlist({arrayOf({})}, 3); }, Code::NotAPropertyList},
        {"XML arrays nested ten thousand deep", [] {
             QByteArray xml("<?xml version=\"1.0\"?><plist version=\"1.0\">");
             for (int i = 0; i < 10000; ++i)
                 xml += "<array>";
             for (int i = 0; i < 10000; ++i)
                 xml += "</array>";
             return xml + "</plist>";
         }, Code::LimitExceeded},
    };
}

} // namespace

TEST(MalformedArchiveTest, EveryMalformedArchiveIsAnError)
{
    auto registry = tq::test::makeTestRegistry();
    for (const Case &c : malformedArchives()) {
        SCOPED_TRACE(c.name);
        const auto result = KeyedUnarchiver(*registry).unarchive<Sample>(c.build());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code(), c.expected) << result.error().detail().toStdString();
        EXPECT_FALSE(result.error().localizedDescription().isEmpty());
    }
}

TEST(MalformedArchiveTest, ObjectAndSizeLimitsHold)
{
    auto registry = tq::test::makeTestRegistry();
    const QByteArray data = tq::test::readTestData(QStringLiteral("archive/seeds/sample-full.bplist"));

    KeyedUnarchiver::Limits fewObjects;
    fewObjects.maxObjects = 10;
    auto result = KeyedUnarchiver(*registry, fewObjects).unarchive<Sample>(data);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), Code::LimitExceeded);

    KeyedUnarchiver::Limits smallFiles;
    smallFiles.maxBytes = 1000;
    result = KeyedUnarchiver(*registry, smallFiles).unarchive<Sample>(data);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), Code::LimitExceeded);

    EXPECT_TRUE(KeyedUnarchiver(*registry).unarchive<Sample>(data).ok());
}

TEST(MalformedArchiveTest, DamagedCopiesOfAValidArchiveNeverCrash)
{
    // Every truncation and a spread of single-bit flips: each either reads
    // (and then writes and reads back) or fails with an error.
    auto registry = tq::test::makeTestRegistry();
    for (const char *name : {"sample-full.bplist", "sample-full.xml"}) {
        SCOPED_TRACE(name);
        const QByteArray data = tq::test::readTestData(QStringLiteral("archive/seeds/") + QString::fromUtf8(name));
        const qsizetype step = std::max<qsizetype>(1, data.size() / 400);
        for (qsizetype length = 0; length < data.size(); length += step) {
            // A binary list keeps its table at the end, so any cut breaks it;
            // libplist forgives an XML list that lost only its closing tags.
            const auto result = KeyedUnarchiver(*registry).unarchive<Sample>(data.left(length));
            if (data.startsWith("bplist")) {
                EXPECT_FALSE(result.ok()) << length;
            }
        }
        for (qsizetype position = 0; position < data.size(); position += step) {
            for (int bit : {0, 3, 7}) {
                QByteArray damaged = data;
                damaged[position] = char(damaged[position] ^ (1 << bit));
                const auto result = KeyedUnarchiver(*registry).unarchive<Sample>(damaged);
                if (result.ok()) {
                    const auto again = KeyedArchiver(*registry).archive(result.value());
                    ASSERT_TRUE(again.ok());
                    EXPECT_TRUE(KeyedUnarchiver(*registry).unarchive<Sample>(again.value()).ok());
                }
            }
        }
    }
}
