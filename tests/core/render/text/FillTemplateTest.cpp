// fillTemplate: escaping per template kind, the pragma, tidying of blank
// space, the error texts and the log lines.

#include "TextFixtures.h"

#include "LogCapture.h"

#include "model/BuiltInTemplates.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Release.h"
#include "model/Template.h"
#include "mustache/MustacheTemplate.h"
#include "render/TemplateBuilder.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using test::change;
using test::emptyChangelog;
using test::releasedRelease;

QString fill(const QString &text, const Changelog &changelog, const QString &kind = Template::kMarkdown,
             const QString &lang = QStringLiteral("en"), qint64 limit = 25)
{
    return TemplateBuilder::fillTemplate(text, lang, changelog, limit, kind);
}

ChangelogPtr changelogWithText(const QString &text)
{
    // App "App" with one released 1.0.0 release holding a single Feature change whose content is
    // the given text.
    auto changelog = emptyChangelog(QStringLiteral("App"));
    auto release = releasedRelease(1, 0, 0);
    release->setChanges({change(TypeEnum::Feature, text)});
    changelog->setReleases({release});
    return changelog;
}

TEST(FillTemplate, EscapingByTemplateKind)
{
    const auto changelog = changelogWithText(QStringLiteral("Don't <b>break</b> \"A & B\""));
    // Three ways to print content: double braces escape it, while triple braces and the ampersand
    // form print it raw.
    const QString text = QStringLiteral("{{#releases}}{{#changes}}{{content}}|{{{content}}}|{{&content}}{{/changes}}{{/releases}}");
    const QString raw = QStringLiteral("Don't <b>break</b> \"A & B\"");
    // Each special character escaped: ' to &apos;, < and > to &lt; and &gt;, " to &quot;, & to
    // &amp;.
    const QString escaped = QStringLiteral("Don&apos;t &lt;b&gt;break&lt;/b&gt; &quot;A &amp; B&quot;");

    const struct {
        QString kind;
        QString expected;
    } cases[] = {
        {Template::kMarkdown, escaped + "|" + raw + "|" + raw},
        {Template::kHTML, escaped + "|" + raw + "|" + raw},
        {Template::kCustom, escaped + "|" + raw + "|" + raw},
        // A plain-text changelog must not say "Don&apos;t".
        {Template::kText, raw + "|" + raw + "|" + raw},
        {Template::kPlain, raw + "|" + raw + "|" + raw},
    };
    for (const auto &c : cases) {
        // Labels any failure with the kind, since one loop checks all five kinds.
        SCOPED_TRACE(c.kind.toStdString());
        EXPECT_EQ(fill(text, *changelog, c.kind), c.expected);
    }

    // The pragma turns escaping off in any kind.
    EXPECT_EQ(fill(QStringLiteral("{{%CONTENT_TYPE:TEXT}}\n") + text, *changelog, Template::kMarkdown),
              raw + "|" + raw + "|" + raw);
}

TEST(FillTemplate, TidiesBlankSpace)
{
    // Tidying drops spaces before a line feed and collapses three or more line feeds to two. For
    // example, "line \n \n \nnext" loses its spaces, leaving three line feeds that shrink to two.
    // Tabs, spaces before "\r\n", spaces inside a line and spaces at the very end with no line
    // feed are kept.
    const struct {
        const char *rendered;
        const char *tidied;
    } cases[] = {
        {"line   \nnext", "line\nnext"},
        {"line \n \n \nnext", "line\n\nnext"},
        {"tab\t\nnext", "tab\t\nnext"},
        {"a\n\n\n\n\nb", "a\n\nb"},
        {"a\n\nb", "a\n\nb"},
        {"a\n\n\n", "a\n\n"},
        {"\n\n\n\nstart", "\n\nstart"},
        {"end  ", "end  "},
        {"crlf \r\n", "crlf \r\n"},
        {"in between  spaces\n", "in between  spaces\n"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rendered);
        EXPECT_EQ(TemplateBuilder::tidyBlankSpace(QString::fromUtf8(c.rendered)), QString::fromUtf8(c.tidied));
    }

    // A text in pieces is tidied as one text, wherever it is cut: runs of
    // spaces and line feeds may span several pieces.
    const char *const spanning[] = {"a  \n\n\n  b  \n", " \n \n \n x", "x   y \n\n", "\n\n  \n\n", "  "};
    for (const char *text : spanning) {
        const QString whole = QString::fromUtf8(text);
        const QString tidied = TemplateBuilder::tidyBlankSpace(whole);
        // Every pair of cut points with first <= second, including empty pieces, so a text of
        // length n gives (n+1)(n+2)/2 splits: 6 for "  ".
        for (qsizetype first = 0; first <= whole.size(); ++first) {
            for (qsizetype second = first; second <= whole.size(); ++second) {
                SCOPED_TRACE(testing::Message() << '"' << text << "\" cut at " << first << " and " << second);
                QStringList pieces{whole.left(first), whole.mid(first, second - first), whole.mid(second)};
                // The list overload tidies the pieces in place. Joining them afterwards must match
                // the whole text tidied at once.
                TemplateBuilder::tidyBlankSpace(pieces);
                EXPECT_EQ(pieces.join(QString()), tidied);
            }
        }
    }

    const auto changelog = changelogWithText(QStringLiteral("x"));
    // "App   " loses its trailing spaces, the five line feeds become two, and "1 \n" becomes
    // "1\n", giving "App\n\n1\n".
    EXPECT_EQ(fill(QStringLiteral("{{appName}}   \n\n\n\n\n{{#releases}}{{version_major}} \n{{/releases}}"),
                   *changelog),
              QStringLiteral("App\n\n1\n"));
}

TEST(FillTemplate, ErrorTexts)
{
    const auto changelog = changelogWithText(QStringLiteral("x"));
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"# {{appName}}\n\n{{#releases}}\n## {{version_major}}\n",
         "🐞 Parse error at line 3: Unclosed section \"releases\",\nline: 3,\nkind: parseError"},
        {"{{#releases}}\n{{/changes}}\n",
         "🐞 Parse error at line 2: Unmatched closing tag,\nline: 2,\nkind: parseError"},
        {"a\nb\n{{appName", "🐞 Parse error at line 3: Unclosed Mustache tag,\nline: 3,\nkind: parseError"},
        {"{{appName}}\n{{%CONTENT_TYPE:TEXT}}",
         "🐞 Parse error at line 2: CONTENT_TYPE:TEXT pragma tag must prepend any Mustache variable, section, or "
         "partial tag.,\nline: 2,\nkind: parseError"},
        {"{{> header}}", "🐞 Partial template \"header\" not found,\nline: 1,\nkind: templateNotFound"},
        {"\n{{#releases}}{{date(releasedate)}}{{/releases}}",
         "🐞 Rendering error at line 2: Missing filter \"date\",\nline: 2,\nkind: renderError"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fill(QString::fromUtf8(c.text), *changelog), QString::fromUtf8(c.expected));
    }
}

TEST(FillTemplate, LogLines)
{
    const auto changelog = changelogWithText(QStringLiteral("x"));
    test::LogCapture log;
    fill(QStringLiteral("{{appName}}"), *changelog, Template::kMarkdown, QStringLiteral("de"));
    // A fill that succeeds logs one Debug line naming the language.
    EXPECT_EQ(log.texts(), QStringList{"PreviewView fillTemplate Start lang: de"});
    EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug,
                             QStringLiteral("PreviewView fillTemplate Start lang: de")));

    log.clear();
    fill(QStringLiteral("{{#releases}}"), *changelog);
    // A fill that fails to parse logs a Ready line after Start, both at Debug, and nothing at
    // Error level.
    EXPECT_EQ(log.texts(QStringLiteral("Global"), LogLevel::Debug),
              (QStringList{"PreviewView fillTemplate Start lang: en", "PreviewView fillTemplate Ready"}));
    EXPECT_TRUE(log.texts(QStringLiteral("Global"), LogLevel::Error).isEmpty());
}

TEST(FillTemplate, FormatAndSectionsOverTheData)
{
    auto changelog = emptyChangelog(QStringLiteral("App"));
    // The release date is 2024-05-01 12:00, and the section form below renders it as "2024-05-01".
    changelog->setReleases({releasedRelease(1, 0, 0, QString(), QDateTime(QDate(2024, 5, 1), QTime(12, 0)))});

    // The registered date formatter finds no dates: a filter use renders
    // nothing, a section use changes nothing.
    EXPECT_EQ(fill(QStringLiteral("{{#releases}}[{{format(releasedate)}}][{{#format}}{{releasedate}}{{/format}}]"
                                  "{{/releases}}"),
                   *changelog),
              QStringLiteral("[][2024-05-01]"));
    // Without an unreleased release the section renders once against the
    // top level.
    EXPECT_EQ(fill(QStringLiteral("{{#unreleased}}Unreleased {{appName}} [{{content}}]{{/unreleased}}"), *changelog),
              QStringLiteral("Unreleased App []"));
    // An empty template fills to an empty string, not to an error.
    EXPECT_EQ(fill(QString(), *changelog), QString());
}

TEST(FillTemplate, SameInputSameOutput)
{
    const auto changelog = test::sampleChangelog();
    const QString text = QStringLiteral("{{#releases}}{{content}} {{releasedate}}\n{{/releases}}");
    const QString once = fill(text, *changelog);
    EXPECT_FALSE(once.isEmpty());
    // The second fill of the same input must give the identical string, so nothing in the output
    // varies from one call to the next.
    EXPECT_EQ(fill(text, *changelog), once);
}

TEST(FillTemplate, GroupSectionsNameTheType)
{
    auto changelog = emptyChangelog();
    auto release = releasedRelease(1, 0, 0);
    // The Docs change is hidden (false), so the docs-group section renders nothing.
    release->setChanges({change(TypeEnum::Fixed, QStringLiteral("one")),
                         change(TypeEnum::Docs, QStringLiteral("hidden"), false)});
    changelog->setReleases({release});
    const QString text = QStringLiteral(
        "{{#releases}}{{#changesgrouped}}"
        "{{#fixed-group}}[{{type}}]{{#fixed}}({{type}}: {{content}}){{/fixed}}{{/fixed-group}}"
        "{{#docs-group}}[{{type}}]{{#docs}}({{content}}){{/docs}}{{/docs-group}}"
        "{{/changesgrouped}}{{/releases}}");
    // Inside a group section {{type}} gives the type name "Fixed", unlike the editor preview,
    // where the group key is a Boolean.
    EXPECT_EQ(fill(text, *changelog), QStringLiteral("[Fixed](Fixed: one)"));
    // For German the expected name is entry 5 of typeNames for "de", the name this check takes for
    // Fixed.
    EXPECT_EQ(fill(text, *changelog, Template::kMarkdown, QStringLiteral("de")),
              QStringLiteral("[%1](%1: one)").arg(TemplateBuilder::typeNames(QStringLiteral("de"), *changelog)[5]));
}

// fillTemplate builds only the keys a template names; whatever it leaves
// out must make no difference to the filled text.
TEST(FillTemplate, DataLeftOutForATemplateIsNeverMissed)
{
    const auto changelog = test::sampleChangelog();
    // The built-in templates plus hand-written ones that reach keys from outer levels, use an
    // inverted section, a dotted name, a category section and the format filter.
    const QStringList templates = {
        builtInTextTemplate(),
        builtInTextTemplateGrouped(),
        builtInMarkdownTemplate(),
        builtInMarkdownTemplateGrouped(),
        builtInHTMLTemplate(),
        builtInHTMLTemplateGrouped(),
        // Keys found further up the stack than where they are left out.
        QStringLiteral("{{#releases}}{{#changesgrouped}}{{#feature}}[{{emoji}}|{{releasedate}}|{{content}}]"
                       "{{/feature}}{{/changesgrouped}}{{/releases}}"),
        QStringLiteral("{{#releases}}{{#changes}}{{emoji}} {{type}} {{#tags}}{{tag}}{{/tags}}{{/changes}}{{/releases}}"),
        QStringLiteral("{{#unreleased}}{{^changes}}none{{/changes}}{{#feature-group}}{{type}}{{/feature-group}}{{/unreleased}}"),
        QStringLiteral("{{#releases}}{{changesgrouped.fixed}}{{#category}}{{.}}{{/category}}{{/releases}}"),
        QStringLiteral("{{#releases}}{{#changes}}{{category}}{{/changes}}{{/releases}}{{format(releases)}}"),
    };
    for (const QString &lang : {QStringLiteral("en"), QStringLiteral("de")}) {
        for (const QString &text : templates) {
            SCOPED_TRACE(text.left(80).toStdString());
            auto compiled = MustacheTemplate::compile(text);
            ASSERT_TRUE(compiled);
            // A format filter that yields an empty value, matching fillTemplate, whose format
            // filter renders nothing, so templates using format(releases) compare equal.
            compiled->registerValue(QStringLiteral("format"), MustacheValue::filter([](const MustacheValue &) {
                                        return MustacheValue();
                                    }));
            // The reference builds the full changelogData for the language with the same limit of
            // 25, renders it and tidies it. fill must produce exactly that.
            const auto everything = compiled->render(TemplateBuilder::changelogData(lang, *changelog, 25));
            ASSERT_TRUE(everything);
            EXPECT_EQ(fill(text, *changelog, Template::kMarkdown, lang), TemplateBuilder::tidyBlankSpace(*everything));
        }
    }
}

} // namespace
} // namespace tq
