// Compiles and renders arbitrary templates over a small fixed data tree with
// the same filter the application registers. Anything may fail with an
// error; nothing may crash, overflow the stack or hang.

#include "mustache/MustacheTemplate.h"

#include <cstddef>
#include <cstdint>

namespace {

tq::MustacheValue fuzzData()
{
    using tq::MustacheMap;
    using tq::MustacheValue;
    const auto change = [](const char *type, const char *content) {
        return MustacheValue(MustacheMap{{QStringLiteral("type"), type},
                                         {QStringLiteral("emoji"), "✨"},
                                         {QStringLiteral("content"), content},
                                         {QStringLiteral("category"), "UI"},
                                         {QStringLiteral("tags"), MustacheValue::List{MustacheMap{
                                                                      {QStringLiteral("tag"), "User"}}}}});
    };
    const auto release = [&](int major) {
        return MustacheValue(MustacheMap{
            {QStringLiteral("content"), "Notes <b>&'\""},
            {QStringLiteral("version_major"), major},
            {QStringLiteral("version_showPatch"), false},
            {QStringLiteral("releasedate"), "2024-05-01"},
            {QStringLiteral("changes"), MustacheValue::List{change("Feature", "A"), change("Fixed", "B")}},
            {QStringLiteral("feature-group"), MustacheMap{{QStringLiteral("type"), "Feature"}}},
            {QStringLiteral("fixed-group"), false},
            {QStringLiteral("changesgrouped"), MustacheMap{{QStringLiteral("feature"), MustacheValue::List{
                                                                                          change("XYZ", "A")}}}},
        });
    };
    return MustacheMap{
        {QStringLiteral("appName"), "MyApp"},
        {QStringLiteral("changelogTitle"), "Changelog"},
        {QStringLiteral("unreleased"), MustacheMap{}},
        {QStringLiteral("releases"), MustacheValue::List{release(3), release(2), release(1)}},
        {QStringLiteral("number"), 1.5},
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const tq::MustacheValue tree = fuzzData();
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const auto type : {tq::MustacheTemplate::ContentType::Html, tq::MustacheTemplate::ContentType::Text}) {
        tq::MustacheError error;
        auto compiled = tq::MustacheTemplate::compile(text, &error, type);
        if (!compiled) {
            (void)error.description();
            continue;
        }
        compiled->setLimits({20'000, 200'000, {}}); // keeps every run short
        compiled->registerValue(QStringLiteral("format"),
                                tq::MustacheValue::filter([](const tq::MustacheValue &) { return tq::MustacheValue(); }));
        compiled->registerValue(QStringLiteral("upper"), tq::MustacheValue::filter([](const tq::MustacheValue &v) {
                                    return tq::MustacheValue(v.toString().toUpper());
                                }));
        const auto rendered = compiled->render(tree, &error);
        if (!rendered)
            (void)error.description();
    }
    return 0;
}
