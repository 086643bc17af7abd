// fillEditorPreview: the template editor's own preview.

#include "TextFixtures.h"

#include "LogCapture.h"

#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Template.h"
#include "render/TemplateBuilder.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using test::change;
using test::emptyChangelog;
using test::releasedRelease;

// Tests fillEditorPreview, the template editor's preview, by comparing its output with
// fillTemplate's and with exact expected strings. The preview helper passes through to it with a
// release limit of 5 and the Markdown kind unless a test gives others. The tests cover placeholder
// names for an empty app name, title and subtitle, Boolean group keys, empty release dates,
// newest-first release limiting, untidied blank space, one-line errors that are not logged, and
// escaping by template kind.
QString preview(const QString &text, const Changelog &changelog, qint64 limit = 5,
                const QString &kind = Template::kMarkdown)
{
    return TemplateBuilder::fillEditorPreview(text, changelog, limit, kind);
}

TEST(EditorPreview, PlaceholdersForEmptyTexts)
{
    const QString text = QStringLiteral("{{appName}}|{{changelogTitle}}|{{changelogSubtitle}}");
    auto empty = emptyChangelog(QString(), QString(), QString());
    // With all three texts empty the preview puts in stock placeholder texts, while fillTemplate
    // on the same changelog renders all three as empty strings, so the placeholders belong to the
    // preview alone.
    EXPECT_EQ(preview(text, *empty), QStringLiteral("MyApp|Changelog|New updates and improvements to MyApp"));
    EXPECT_EQ(TemplateBuilder::fillTemplate(text, QStringLiteral("en"), *empty, 25, Template::kMarkdown),
              QStringLiteral("||"));

    // A title whose translation in the preview language is empty stays empty.
    auto translated = emptyChangelog(QStringLiteral("App"), QStringLiteral("Title"), QStringLiteral("Sub"));
    // The preview reads the config's current language, so the "de" translations below apply: the
    // empty "de" title wins over "Title", and the subtitle becomes "Untertitel".
    translated->config()->setCurrentLanguageLocale(QStringLiteral("de"));
    translated->config()->setTitleTranslations({Localization::create(QStringLiteral("de"), QString())});
    translated->config()->setSubtitleTranslations(
        {Localization::create(QStringLiteral("de"), QStringLiteral("Untertitel"))});
    EXPECT_EQ(preview(text, *translated), QStringLiteral("App||Untertitel"));
}

TEST(EditorPreview, BooleanGroupsNoDatesAndTheirOwnChanges)
{
    auto changelog = emptyChangelog();
    auto newer = releasedRelease(2, 0, 0);
    newer->setChanges({change(TypeEnum::Feature, QStringLiteral("shown feature")),
                       change(TypeEnum::Fixed, QStringLiteral("hidden fix"), false)});
    auto older = releasedRelease(1, 0, 0);
    older->setChanges({change(TypeEnum::Fixed, QStringLiteral("old fix"))});
    // Releases are set oldest first, yet the expected output starts with version 2, so the preview
    // does not keep the list's order.
    changelog->setReleases({older, newer});

    const QString text = QStringLiteral(
        "{{#releases}}{{version_major}}[{{releasedate}}]"
        "{{#feature-group}}F<{{type}}>{{#changesgrouped}}{{#feature}}({{content}}){{/feature}}{{/changesgrouped}}"
        "{{/feature-group}}"
        "{{#fixed-group}}X{{#changesgrouped}}{{#fixed}}({{content}}){{/fixed}}{{/changesgrouped}}{{/fixed-group}}"
        ";{{/releases}}");
    // The group key is a Boolean: "type" inside finds no type name. A group
    // with only hidden changes stays closed.
    EXPECT_EQ(preview(text, *changelog), QStringLiteral("2[]F<>(shown feature);1[]X(old fix);"));
}

TEST(EditorPreview, UntidiedAndLimited)
{
    auto changelog = emptyChangelog();
    QList<ReleasePtr> releases;
    // Eight releases 1.1.0 to 1.8.0; with the limit of 5 only minors 8, 7, 6, 5 and 4 appear,
    // newest first.
    for (int minor = 1; minor <= 8; ++minor)
        releases.append(releasedRelease(1, minor, 0));
    changelog->setReleases(releases);

    EXPECT_EQ(preview(QStringLiteral("{{#releases}}{{version_minor}}{{/releases}}"), *changelog),
              QStringLiteral("87654"));
    // Trailing spaces and five line feeds pass through unchanged, where fillTemplate's tidying
    // would give "a\n\nb".
    EXPECT_EQ(preview(QStringLiteral("a  \n\n\n\n\nb"), *changelog), QStringLiteral("a  \n\n\n\n\nb"));
}

TEST(EditorPreview, ErrorsAreOneLineAndUnlogged)
{
    auto changelog = emptyChangelog();
    // Captures log lines so the test can check below that neither error is written to the log.
    test::LogCapture log;
    EXPECT_EQ(preview(QStringLiteral("x\n{{#releases}}"), *changelog),
              QStringLiteral("🐞 Parse error at line 2: Unclosed section \"releases\""));
    EXPECT_EQ(preview(QStringLiteral("{{nope(appName)}}"), *changelog),
              QStringLiteral("🐞 Rendering error at line 1: Missing filter \"nope\""));
    EXPECT_TRUE(log.texts().isEmpty());
}

TEST(EditorPreview, EscapingByTemplateKind)
{
    auto changelog = emptyChangelog(QStringLiteral("Tom's <App>"));
    // Markdown escapes the apostrophe and the angle brackets, while the Text kind leaves the app
    // name raw.
    EXPECT_EQ(preview(QStringLiteral("{{appName}}"), *changelog), QStringLiteral("Tom&apos;s &lt;App&gt;"));
    EXPECT_EQ(preview(QStringLiteral("{{appName}}"), *changelog, 5, Template::kText),
              QStringLiteral("Tom's <App>"));
}

} // namespace
} // namespace tq
