#include "model/TypeEnum.h"

#include <gtest/gtest.h>

using namespace tq;

TEST(TypeEnum, TableOfTheTenTypes)
{
    struct Row {
        TypeEnum type;
        int raw;
        const char16_t *emoji;
        const char *title;
        const char *color;
        const char *key;
    };
    const Row rows[] = {
        {TypeEnum::Breaking, 0, u"\U0001F6A8", "Breaking", "KL_RedOrange", "b"},
        {TypeEnum::Feature, 1, u"\u2728", "Feature", "OV_Indigo", "a"},
        {TypeEnum::Security, 2, u"\U0001F6E1\uFE0F", "Security", "OV_Red", "s"},
        {TypeEnum::Improvement, 3, u"\U0001F48E", "Improvement", "OV_Gold", "i"},
        {TypeEnum::Perf, 4, u"\u26A1\uFE0F", "Performance", "KL_Green", "p"},
        {TypeEnum::Fixed, 5, u"\U0001F41E", "Fixed", "OV_Malachite", "f"},
        {TypeEnum::Docs, 6, u"\U0001F4DA", "Documentation", "KL_Brown", "d"},
        {TypeEnum::Chore, 7, u"\U0001F3D7", "Chore", "OV_Mint", "c"},
        {TypeEnum::Deprecated, 8, u"\U0001F6AB", "Deprecated", "OV_Pale", "e"},
        {TypeEnum::Removed, 9, u"\u274C", "Removed", "KL_Orange", "r"},
    };
    ASSERT_EQ(TypeEnum::allCases().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(TypeEnum::allCases()[std::size_t(i)], row.type);
        EXPECT_EQ(row.type.rawValue(), row.raw);
        EXPECT_EQ(row.type.emoji(), QString::fromUtf16(row.emoji));
        EXPECT_EQ(row.type.title(), QLatin1String(row.title));
        EXPECT_EQ(row.type.colorName(), QLatin1String(row.color));
        EXPECT_EQ(row.type.menuKey(), QLatin1String(row.key));
        EXPECT_EQ(TypeEnum::fromRawValue(row.raw), row.type);
    }
    // The chore emoji has no variation selector; security's has one.
    EXPECT_EQ(TypeEnum(TypeEnum::Chore).emoji().size(), 2);
    EXPECT_NE(TypeEnum(TypeEnum::Security).emoji(), QString::fromUtf16(u"\U0001F6E1"));
}

TEST(TypeEnum, RawValuesOutsideTheTableGiveNoType)
{
    for (qint64 raw : {qint64(10), qint64(-1), qint64(1) << 40, std::numeric_limits<qint64>::min()})
        EXPECT_FALSE(TypeEnum::fromRawValue(raw).has_value()) << raw;
}
