// The checks run before untrusted bytes are parsed or read: the estimate for
// XML, which libplist parses, never falls below what libplist really
// allocates, and the budgets refuse files that expand far beyond their size.

#include "archive/PropertyListGuard.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <malloc.h>

#include <functional>
#include <string>

using namespace tq::archive::detail;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// The list in its binary or its XML form; frees root.
QByteArray serialized(plist_t root, bool asXml)
{
    char *bytes = nullptr;
    std::uint32_t length = 0;
    if (asXml)
        plist_to_xml(root, &bytes, &length);
    else
        plist_to_bin(root, &bytes, &length);
    QByteArray result(bytes, qsizetype(length));
    if (asXml)
        plist_to_xml_free(bytes);
    else
        plist_to_bin_free(bytes);
    plist_free(root);
    return result;
}

QByteArray binary(plist_t root)
{
    return serialized(root, false);
}

QByteArray xml(plist_t root)
{
    return serialized(root, true);
}

// glibc's count of bytes in use: ordinary allocated blocks plus mmap-backed blocks.
std::uint64_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What libplist's parse keeps allocated; 0 when the allocator does not tell
// (the sanitizers replace it).
std::uint64_t parsedBytes(const QByteArray &data)
{
    const std::uint64_t before = heapInUse();
    plist_t root = nullptr;
    plist_from_memory(data.constData(), std::uint32_t(data.size()), &root);
    const std::uint64_t after = heapInUse();
    EXPECT_TRUE(root);
    plist_free(root);
    return after > before ? after - before : 0;
}

// make is called with indexes 0 to count-1; the returned array owns every item.
plist_t repeated(int count, const std::function<plist_t(int)> &make)
{
    plist_t array = plist_new_array();
    for (int i = 0; i < count; ++i)
        plist_array_append_item(array, make(i));
    return array;
}

// A named builder, so SCOPED_TRACE can say which shape failed.
struct Shape {
    const char *name;
    std::function<plist_t()> build;
};

} // namespace

TEST(PropertyListGuardTest, XmlEstimateCoversWhatLibplistAllocates)
{
    const std::string longText(5000, 'x');
    const std::string unicodeText = "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80 " + std::string(300, 'u');
    const Shape shapes[] = {
        {"one long string referenced a thousand times",
         [&] { return repeated(1000, [&](int) { return plist_new_string(longText.c_str()); }); }},
        {"distinct short strings", [] { return repeated(20000, [](int i) { return plist_new_string(std::to_string(i).c_str()); }); }},
        {"UTF-16 strings", [&] { return repeated(2000, [&](int i) { return plist_new_string((unicodeText + std::to_string(i)).c_str()); }); }},
        {"data blocks", [] { return repeated(2000, [](int i) { return plist_new_data(std::string(200 + i % 50, 'd').data(), 200 + i % 50); }); }},
        {"integers, reals and UIDs", [] {
             return repeated(30000, [](int i) {
                 return i % 3 == 0 ? plist_new_uint(std::uint64_t(i) * 977) : i % 3 == 1 ? plist_new_real(i * 0.5) : plist_new_uid(std::uint64_t(i));
             });
         }},
        {"dictionaries sharing their keys", [] {
             return repeated(5000, [](int i) {
                 plist_t dict = plist_new_dict();
                 plist_dict_set_item(dict, "$class", plist_new_uid(std::uint64_t(i % 7)));
                 plist_dict_set_item(dict, "NS.objects", repeated(3, [](int j) { return plist_new_uid(std::uint64_t(j)); }));
                 plist_dict_set_item(dict, "name", plist_new_string("a shared name"));
                 return dict;
             });
         }},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QByteArray data = xml(shape.build());
        // UINT64_MAX removes the byte limit, so only the estimate itself is under test.
        const PropertyListShape checked = checkXmlPropertyList(data, UINT64_MAX, 64);
        ASSERT_TRUE(checked.ok) << checked.problem.toStdString();
        const std::uint64_t actual = parsedBytes(data);
        // GTEST_SKIP ends the whole test, so the remaining shapes are not measured either.
        if (actual == 0)
            GTEST_SKIP() << "the allocator does not report its use";
        // The estimate may be generous but never below the measured heap growth.
        EXPECT_GE(checked.bytes, actual);
    }
}

// The expected values fit 64 MiB plus 32 MiB per MiB of file, capped at 1 GiB: 1 MiB gives 96, 20
// MiB gives 64 + 640 = 704, and 30 MiB would give 1024. UINT64_MAX must saturate at the cap rather
// than overflow.
TEST(PropertyListGuardTest, BudgetGrowsWithTheFileUpToOneGiB)
{
    EXPECT_EQ(parseBudget(0), 64 * kMiB);
    EXPECT_EQ(parseBudget(kMiB), 96 * kMiB);
    EXPECT_EQ(parseBudget(20 * kMiB), 704 * kMiB);
    EXPECT_EQ(parseBudget(30 * kMiB), 1024 * kMiB);
    EXPECT_EQ(parseBudget(UINT64_MAX), 1024 * kMiB);
}

TEST(PropertyListGuardTest, FilesThatWouldTakeMoreThanTheBudgetAreRefusedBeforeParsing)
{
    // One 100 KB string referenced 100 times: 10 MB once parsed.
    const std::string text(100000, 's');
    // The binary form stores the string once, which the size check below confirms.
    const QByteArray shared = binary(repeated(100, [&](int) { return plist_new_string(text.c_str()); }));
    ASSERT_LT(shared.size(), 110000);
    // With a 20 MiB limit the file passes, and the estimate must count all 100 × 100000 expanded
    // bytes.
    PropertyListShape shape = checkBinaryPropertyList(shared, 1000, 20 * kMiB, 64);
    EXPECT_TRUE(shape.ok);
    EXPECT_GE(shape.bytes, 10'000'000u);
    // 5 MiB is under the 10 MB expansion, so the file is refused with limitExceeded set.
    shape = checkBinaryPropertyList(shared, 1000, 5 * kMiB, 64);
    EXPECT_FALSE(shape.ok);
    EXPECT_TRUE(shape.limitExceeded);

    // XML shares nothing, but every tag still becomes a node.
    QByteArray xml("<?xml version=\"1.0\"?><plist version=\"1.0\"><array>");
    // 10000 tags in about 70 KB of text. Being accepted at 2 MiB and refused at 1 MiB puts the
    // estimate at roughly 105 to 210 bytes per node.
    for (int i = 0; i < 10000; ++i)
        xml += "<true/>";
    xml += "</array></plist>";
    EXPECT_TRUE(checkXmlPropertyList(xml, 2 * kMiB, 64).ok);
    shape = checkXmlPropertyList(xml, kMiB, 64);
    EXPECT_FALSE(shape.ok);
    EXPECT_TRUE(shape.limitExceeded);
}
