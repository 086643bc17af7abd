/*
 * Checks MustacheValue and MustacheMap on their own: which values count as true in a section, that
 * integers of several widths all become Int, how a map keeps insertion order while it replaces and
 * removes keys, and how equality reaches into nested lists and maps.
 */
#include "mustache/MustacheValue.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// The empty string and the empty list are false, yet a list holding one empty value, an empty map
// and a filter are true; zero is false as an Int and as a double.
TEST(MustacheValueTest, Truthiness)
{
    const struct {
        MustacheValue value;
        bool truthy;
    } cases[] = {
        {MustacheValue(), false},
        {false, false},
        {true, true},
        {0, false},
        {-1, true},
        {0.0, false},
        {0.5, true},
        {QString(), false},
        {QStringLiteral("x"), true},
        {MustacheValue::List{}, false},
        {MustacheValue::List{MustacheValue()}, true},
        {MustacheMap{}, true},
        {MustacheValue::filter([](const MustacheValue &) { return MustacheValue(); }), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.value.type()));
        EXPECT_EQ(c.value.isTruthy(), c.truthy);
    }
}

TEST(MustacheValueTest, IntegersOfEveryWidthAndTexts)
{
    // qsizetype, unsigned and 64-bit integers all become Int, and 2^40 survives toInt unchanged.
    EXPECT_EQ(MustacheValue(qsizetype(3)).type(), MustacheValue::Type::Int);
    EXPECT_EQ(MustacheValue(3u).toInt(), 3);
    EXPECT_EQ(MustacheValue(qint64(1) << 40).toInt(), qint64(1) << 40);
    EXPECT_EQ(MustacheValue(true).type(), MustacheValue::Type::Bool);
    EXPECT_EQ(MustacheValue("Grüße").toString(), QStringLiteral("Grüße"));
    EXPECT_EQ(MustacheValue(2.5).toDouble(), 2.5);
}

TEST(MustacheValueTest, MapKeepsOrderReplacesAndRemoves)
{
    MustacheMap map{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}};
    // Inserting an existing key replaces its value in place, so b stays first; remove reports
    // whether the key was there.
    map.insert(QStringLiteral("b"), 3);
    map.insert(QStringLiteral("c"), 4);
    ASSERT_EQ(map.size(), 3);
    EXPECT_EQ(map.entries()[0].first, QStringLiteral("b"));
    EXPECT_EQ(*map.find(u"b"), MustacheValue(3));
    EXPECT_TRUE(map.remove(u"a"));
    EXPECT_FALSE(map.remove(u"a"));
    EXPECT_FALSE(map.contains(u"a"));

    const MustacheValue value(map);
    EXPECT_EQ(*value.value(u"c"), MustacheValue(4));
    EXPECT_EQ(value.value(u"missing"), nullptr);
    // value() on anything but a map gives nullptr.
    EXPECT_EQ(MustacheValue(QStringLiteral("text")).value(u"c"), nullptr);
}

TEST(MustacheValueTest, DeepEquality)
{
    const auto make = [](int n) {
        return MustacheValue(MustacheMap{{QStringLiteral("list"), MustacheValue::List{1, QStringLiteral("x")}},
                                         {QStringLiteral("n"), n}});
    };
    EXPECT_EQ(make(1), make(1));
    EXPECT_NE(make(1), make(2));
    // Int 1 and double 1.0 differ, maps compare regardless of key order, and a filter equals
    // itself but not a separately made filter with the same body.
    EXPECT_NE(MustacheValue(1), MustacheValue(1.0));
    EXPECT_EQ((MustacheMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}),
              (MustacheMap{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}}));
    const MustacheValue filter = MustacheValue::filter([](const MustacheValue &v) { return v; });
    EXPECT_EQ(filter, filter);
    EXPECT_NE(filter, MustacheValue::filter([](const MustacheValue &v) { return v; }));
}

} // namespace
} // namespace tq
