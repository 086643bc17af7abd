#include "TypeEnum.h"

namespace tq {

namespace {
struct TypeRow {
    const char16_t *emoji;
    const char *title;
    const char *colorName;
    const char *menuKey;
    const char *caseName;
};

// Exact code-point sequences: security and perf carry U+FE0F, chore does not.
constexpr TypeRow kRows[10] = {
    {u"\U0001F6A8", "Breaking", "KL_RedOrange", "b", "breaking"},
    {u"\u2728", "Feature", "OV_Indigo", "a", "feature"},
    {u"\U0001F6E1\uFE0F", "Security", "OV_Red", "s", "security"},
    {u"\U0001F48E", "Improvement", "OV_Gold", "i", "improvement"},
    {u"\u26A1\uFE0F", "Performance", "KL_Green", "p", "perf"},
    {u"\U0001F41E", "Fixed", "OV_Malachite", "f", "fixed"},
    {u"\U0001F4DA", "Documentation", "KL_Brown", "d", "docs"},
    {u"\U0001F3D7", "Chore", "OV_Mint", "c", "chore"},
    {u"\U0001F6AB", "Deprecated", "OV_Pale", "e", "deprecated"},
    {u"\u274C", "Removed", "KL_Orange", "r", "removed"},
};
} // namespace

std::optional<TypeEnum> TypeEnum::fromRawValue(qint64 rawValue)
{
    if (rawValue < 0 || rawValue > 9)
        return std::nullopt;
    return TypeEnum(static_cast<Value>(rawValue));
}

const std::array<TypeEnum, 10> &TypeEnum::allCases()
{
    static const std::array<TypeEnum, 10> all = {Breaking, Feature, Security, Improvement, Perf,
                                                 Fixed,    Docs,    Chore,    Deprecated,  Removed};
    return all;
}

QString TypeEnum::emoji() const { return QString::fromUtf16(kRows[rawValue()].emoji); }
QString TypeEnum::title() const { return QString::fromLatin1(kRows[rawValue()].title); }
QString TypeEnum::colorName() const { return QString::fromLatin1(kRows[rawValue()].colorName); }
QString TypeEnum::menuKey() const { return QString::fromLatin1(kRows[rawValue()].menuKey); }
QString TypeEnum::caseName() const { return QString::fromLatin1(kRows[rawValue()].caseName); }

} // namespace tq
