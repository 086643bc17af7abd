// The binary property-list writer: every node type read back by libplist,
// reference and offset sizes at their thresholds, string sharing, archives
// through the keyed unarchiver, and the time a large tree takes.

#include "ArchiveTestModel.h"
#include "archive/BinaryPlistWriter.h"
#include "SamePlist.h"

#include <gtest/gtest.h>
#include <plist/plist.h>


#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace tq;
using namespace tq::archive;
using tq::test::sameTree;

namespace {

using PlistPtr = std::unique_ptr<void, decltype(&plist_free)>;

PlistPtr own(plist_t node)
{
    return PlistPtr(node, &plist_free);
}

PlistPtr readBack(const QByteArray &bytes)
{
    plist_t node = nullptr;
    plist_from_bin(bytes.constData(), static_cast<std::uint32_t>(bytes.size()), &node);
    return own(node);
}

struct Trailer {
    int offsetSize = 0;
    int refSize = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t topObject = 0;
    std::uint64_t offsetTable = 0;
};

std::uint64_t bigEndian(const QByteArray &bytes, qsizetype at, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

Trailer trailerOf(const QByteArray &bytes)
{
    const qsizetype t = bytes.size() - 32;
    return {bytes.at(t + 6), bytes.at(t + 7), bigEndian(bytes, t + 8, 8), bigEndian(bytes, t + 16, 8),
            bigEndian(bytes, t + 24, 8)};
}

plist_t arrayOfInts(std::uint64_t count, std::uint64_t first = 0)
{
    plist_t array = plist_new_array();
    for (std::uint64_t i = 0; i < count; ++i)
        plist_array_append_item(array, plist_new_uint(first + i));
    return array;
}

plist_t dictOfCount(int count)
{
    plist_t dict = plist_new_dict();
    for (int i = 0; i < count; ++i)
        plist_dict_set_item(dict, ("k" + std::to_string(i)).c_str(), plist_new_string(std::to_string(i).c_str()));
    return dict;
}

plist_t dataOfSize(int size)
{
    std::string bytes(static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 7);
    return plist_new_data(bytes.data(), bytes.size());
}

plist_t wrap(std::initializer_list<plist_t> items)
{
    plist_t array = plist_new_array();
    for (plist_t item : items)
        plist_array_append_item(array, item);
    return array;
}

struct TreeCase {
    const char *name;
    std::function<plist_t()> make;
    int refSize = 0; // 0: not checked
    int offsetSize = 0;
};

} // namespace

TEST(BinaryPlistWriterTest, TreesReadBackEqualThroughLibplist)
{
    const TreeCase cases[] = {
        {"bools", [] { return wrap({plist_new_bool(0), plist_new_bool(1)}); }},
        {"integers",
         [] {
             return wrap({plist_new_uint(0), plist_new_uint(255), plist_new_uint(256), plist_new_uint(65535),
                          plist_new_uint(65536), plist_new_uint(0xFFFFFFFFu), plist_new_uint(0x100000000u),
                          plist_new_uint(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())),
                          plist_new_uint(static_cast<std::uint64_t>(std::int64_t{-1})),
                          plist_new_uint(static_cast<std::uint64_t>(std::int64_t{-42})),
                          plist_new_uint(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min())),
                          plist_new_uint(std::numeric_limits<std::uint64_t>::max())});
         }},
        {"reals",
         [] {
             return wrap({plist_new_real(0.0), plist_new_real(-0.0), plist_new_real(3.25), plist_new_real(-1e300),
                          plist_new_real(5e-324), plist_new_real(std::numeric_limits<double>::infinity())});
         }},
        {"dates",
         [] {
             return wrap({plist_new_date(0, 0), plist_new_date(730900000, 345000), plist_new_date(-86400, 0),
                          plist_new_date(1, 999999)});
         }},
        {"strings",
         [] {
             return wrap({plist_new_string(""), plist_new_string("plain ascii"), plist_new_string("Grüße"),
                          plist_new_string("🚀 emoji 🇩🇪"), plist_new_string("日本語のテキスト"),
                          plist_new_string(std::string(300, 'x').c_str()),
                          plist_new_string((std::string(40, 'a') + "é").c_str())});
         }},
        {"data",
         [] { return wrap({dataOfSize(1 << 20), plist_new_data("", 0), dataOfSize(14), dataOfSize(15)}); },
         1, 4},
        {"uids",
         [] {
             return wrap({plist_new_uid(0), plist_new_uid(255), plist_new_uid(256), plist_new_uid(70000),
                          plist_new_uid(0xFFFFFFFFu)});
         }},
        {"empty array", [] { return plist_new_array(); }},
        {"empty dict", [] { return plist_new_dict(); }},
        {"scalar root", [] { return plist_new_string("alone"); }},
        {"nested empties", [] { return wrap({plist_new_array(), plist_new_dict(), wrap({plist_new_dict()})}); }},
        {"counts 14 15 16",
         [] {
             return wrap({arrayOfInts(14), arrayOfInts(15), arrayOfInts(16), dictOfCount(14), dictOfCount(15),
                          dictOfCount(16)});
         }},
        {"unicode keys",
         [] {
             plist_t dict = plist_new_dict();
             plist_dict_set_item(dict, "clé", plist_new_string("valeur"));
             plist_dict_set_item(dict, "🔑", plist_new_string("🔑"));
             plist_dict_set_item(dict, "", plist_new_bool(1));
             return dict;
         }},
        {"254 objects and the array", [] { return arrayOfInts(254); }, 1, 2},
        {"256 objects", [] { return arrayOfInts(255); }, 2, 2},
        {"65535 objects", [] { return arrayOfInts(65534); }, 2, 4},
        {"65537 objects", [] { return arrayOfInts(65536); }, 4, 4},
        {"dict over 255 entries", [] { return dictOfCount(300); }, 2, 2},
        {"dict over 65535 entries", [] { return dictOfCount(70000); }, 4, 4},
    };

    for (const TreeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const PlistPtr tree = own(c.make());
        const QByteArray bytes = writeBinaryPlist(tree.get());
        ASSERT_TRUE(bytes.startsWith("bplist00"));
        const PlistPtr read = readBack(bytes);
        ASSERT_TRUE(read);
        std::string why;
        EXPECT_TRUE(sameTree(tree.get(), read.get(), why)) << why;

        const Trailer trailer = trailerOf(bytes);
        EXPECT_EQ(trailer.topObject, 0u);
        EXPECT_EQ(trailer.offsetTable + trailer.objectCount * static_cast<std::uint64_t>(trailer.offsetSize) + 32,
                  static_cast<std::uint64_t>(bytes.size()));
        if (c.refSize) {
            EXPECT_EQ(trailer.refSize, c.refSize);
        }
        if (c.offsetSize) {
            EXPECT_EQ(trailer.offsetSize, c.offsetSize);
        }
    }
}

TEST(BinaryPlistWriterTest, EqualStringsAndKeysAreStoredOnceContainersNever)
{
    const PlistPtr tree = own(plist_new_array());
    for (int i = 0; i < 100; ++i) {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "name", plist_new_string("name"));
        plist_dict_set_item(dict, "Grüße", plist_new_string("Grüße"));
        plist_dict_set_item(dict, "empty", plist_new_array());
        plist_array_append_item(tree.get(), dict);
    }
    const QByteArray bytes = writeBinaryPlist(tree.get());
    // The root, 100 dictionaries, 100 empty arrays and three strings.
    EXPECT_EQ(trailerOf(bytes).objectCount, 1u + 100u + 100u + 3u);
    EXPECT_EQ(bytes.count("name"), 1);

    std::string why;
    const PlistPtr read = readBack(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameTree(tree.get(), read.get(), why)) << why;
}

TEST(BinaryPlistWriterTest, DeepTreeIsWrittenWithoutRecursion)
{
    constexpr int kDepth = 100000;
    std::vector<plist_t> chain{plist_new_array()};
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(plist_new_array());
        plist_array_append_item(chain[chain.size() - 2], chain.back());
    }
    const QByteArray bytes = writeBinaryPlist(chain.front());
    EXPECT_EQ(trailerOf(bytes).objectCount, static_cast<std::uint64_t>(kDepth) + 1);
    // libplist frees recursively: take the chain apart from the bottom up.
    for (std::size_t i = chain.size() - 1; i-- > 0;)
        plist_array_remove_item(chain[i], 0);
    plist_free(chain.front());
}

TEST(BinaryPlistWriterTest, NullRootWritesNothing)
{
    EXPECT_TRUE(writeBinaryPlist(nullptr).isEmpty());
}

TEST(BinaryPlistWriterTest, TwoHundredThousandNodesRoundTrip)
{
    const PlistPtr tree = own(plist_new_array());
    for (int i = 0; i < 20000; ++i) {
        plist_t dict = plist_new_dict();
        plist_dict_set_item(dict, "$class", plist_new_uid(7));
        plist_dict_set_item(dict, "NS.string", plist_new_string(("release " + std::to_string(i)).c_str()));
        plist_dict_set_item(dict, "number", plist_new_uint(static_cast<std::uint64_t>(i)));
        plist_dict_set_item(dict, "flag", plist_new_bool(i % 2));
        plist_dict_set_item(dict, "when", plist_new_date(i, 0));
        plist_dict_set_item(dict, "items", wrap({plist_new_uid(1), plist_new_uid(2), plist_new_real(i)}));
        plist_array_append_item(tree.get(), dict);
    }

    // How fast this goes is measured by the archive benchmark; here only the
    // result counts.
    const QByteArray bytes = writeBinaryPlist(tree.get());
    const PlistPtr read = readBack(bytes);
    ASSERT_TRUE(read);
    std::string why;
    EXPECT_TRUE(sameTree(tree.get(), read.get(), why)) << why;
}

TEST(BinaryPlistWriterTest, ArchivesReadBackThroughTheKeyedUnarchiver)
{
    const auto registry = tq::test::makeTestRegistry();
    auto sample = std::make_shared<tq::test::Sample>();
    sample->text = QStringLiteral("Grüße 🚀");
    sample->integer = std::numeric_limits<qint64>::min();
    sample->real = -2.5;
    sample->flag = true;
    sample->data = QByteArray(70000, '\x5a');
    sample->date = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 250), Qt::UTC);
    sample->uuid = QUuid::createUuid();
    sample->words = {QStringLiteral("one"), QStringLiteral("one"), QStringLiteral("ünïcode")};
    for (int i = 0; i < 400; ++i) {
        auto item = std::make_shared<tq::test::Item>();
        item->title = QStringLiteral("item %1").arg(i % 50);
        sample->items.push_back(item);
        sample->byName.insert(QStringLiteral("n%1").arg(i), item);
    }
    sample->item = sample->items.front();

    const auto data = KeyedArchiver(*registry).archive(sample);
    ASSERT_TRUE(data.ok()) << data.error().detail().toStdString();
    const auto read = KeyedUnarchiver(*registry).unarchive<tq::test::Sample>(data.value());
    ASSERT_TRUE(read.ok()) << read.error().detail().toStdString();
    const auto &back = *read.value();
    EXPECT_EQ(back.text, sample->text);
    EXPECT_EQ(back.integer, sample->integer);
    EXPECT_EQ(back.real, sample->real);
    EXPECT_EQ(back.flag, sample->flag);
    EXPECT_EQ(back.data, sample->data);
    EXPECT_EQ(back.date, sample->date);
    EXPECT_EQ(back.uuid, sample->uuid);
    EXPECT_EQ(back.words, sample->words);
    ASSERT_EQ(back.items.size(), sample->items.size());
    for (std::size_t i = 0; i < back.items.size(); ++i) {
        EXPECT_EQ(back.items[i]->id, sample->items[i]->id);
        EXPECT_EQ(back.items[i]->title, sample->items[i]->title);
    }
    EXPECT_EQ(back.item, back.items.front());
    EXPECT_EQ(back.byName.value(QStringLiteral("n7")), back.items[7]);

    // The archiver's binary output is this writer's: writing the parsed
    // archive again gives the same bytes.
    const PlistPtr parsed = readBack(data.value());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(writeBinaryPlist(parsed.get()), data.value());
}
