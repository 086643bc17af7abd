/*
 * Pins down the built-in template texts and the template catalogue of a new document through exact
 * content checks. The size, line and HTML tests fix byte counts, line positions, emoji headings
 * and section balance of the plain, Markdown and HTML templates, grouped and not. The NewDocument
 * test fixes what newDefaultChangelog puts into a fresh document. The TemplateCatalogue tests
 * drive createTemplate, deleteTemplate and templateWithId on such a document, and read its debug
 * log through LogCapture. Each test builds its own document, so no model state passes from one
 * test to the next.
 */
#include "model/BuiltInTemplates.h"
#include "model/Category.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/NewDocument.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Template.h"

#include "LogCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tq;

namespace {
// Splits on '\n' only, so a text ending in a line feed gives a trailing empty string: "a\nb\n"
// becomes ["a", "b", ""]. Indexes used below are zero-based, so at(16) is the seventeenth line.
QStringList linesOf(const QString &text) { return text.split(QLatin1Char('\n')); }
// Expected version heading, shared by several templates; the Markdown and grouped forms expect it
// behind a "## " prefix. Note the space before the beta section, which stays even when no beta is
// shown.
const QString kVersionLine = QStringLiteral(
    "{{version_major}}.{{version_minor}}{{#version_showPatch}}.{{version_patch}}{{/version_showPatch}} "
    "{{#version_betaVersion}}beta {{version_beta}}{{/version_betaVersion}}");
} // namespace

TEST(BuiltInTemplates, SizesAndEndings)
{
    struct Case {
        const char *name;
        const QString &text;
        // UTF-8 byte count rather than QString length, so each emoji adds several bytes and any
        // edit to a template, even of whitespace, changes this number.
        qsizetype bytes;
        // The plain templates end with a line feed and the grouped ones do not.
        bool finalLineFeed;
    };
    const Case cases[] = {
        {"text", builtInTextTemplate(), 504, true},
        {"textGrouped", builtInTextTemplateGrouped(), 3107, false},
        {"markdown", builtInMarkdownTemplate(), 584, true},
        {"markdownGrouped", builtInMarkdownTemplateGrouped(), 3884, false},
    };
    for (const Case &c : cases) {
        // Labels every failure below with the template name, since the four cases share the same
        // assertions.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.toUtf8().size(), c.bytes);
        EXPECT_EQ(c.text.endsWith(QLatin1Char('\n')), c.finalLineFeed);
        // Templates may contain neither tabs nor carriage returns, so line endings are bare '\n'
        // and the line indexes below hold.
        EXPECT_FALSE(c.text.contains(QLatin1Char('\t')));
        EXPECT_FALSE(c.text.contains(QLatin1Char('\r')));
    }
}

TEST(BuiltInTemplates, ExactLines)
{
    const QStringList text = linesOf(builtInTextTemplate());
    EXPECT_EQ(text.at(11), QStringLiteral("{{category}} {{#tags}}{{tag}}, {{/tags}}"));
    EXPECT_EQ(text.at(16), kVersionLine);
    const QStringList markdown = linesOf(builtInMarkdownTemplate());
    EXPECT_EQ(markdown.at(11),
              QStringLiteral("{{#category}}***{{category}}***{{/category}} {{#tags}}`{{tag}}` {{/tags}}"));
    EXPECT_EQ(markdown.at(16), QStringLiteral("## ") + kVersionLine);

    const QStringList textGrouped = linesOf(builtInTextTemplateGrouped());
    const QStringList markdownGrouped = linesOf(builtInMarkdownTemplateGrouped());
    // ASSERT rather than EXPECT ends the test before the at() calls below, up to index 153, could
    // index past the end of a shorter list.
    ASSERT_EQ(textGrouped.size(), 160);
    ASSERT_EQ(markdownGrouped.size(), 160);
    EXPECT_EQ(textGrouped.at(82), QString());
    EXPECT_EQ(markdownGrouped.at(82), QString(12, QLatin1Char(' ')));
    EXPECT_EQ(textGrouped.at(84), QStringLiteral("## ") + kVersionLine);
    EXPECT_EQ(textGrouped.last(), QStringLiteral("{{/releases}}"));
    // Block 2 (feature) starts at line 19 and 97.
    EXPECT_EQ(markdownGrouped.at(18), QStringLiteral("{{#feature-group}}"));
    // The first half of the grouped Markdown template uses fixed headings such as "Features"; the
    // second half, from index 97, uses "{{type}}" instead.
    EXPECT_EQ(markdownGrouped.at(19), QStringLiteral("### ✨ Features"));
    EXPECT_EQ(markdownGrouped.at(97), QStringLiteral("### ✨ {{type}}"));
    // The grouped text template carries the same emoji heading at index 97 without the "### "
    // prefix.
    EXPECT_EQ(textGrouped.at(97), QStringLiteral("✨ Features"));
    EXPECT_EQ(textGrouped.at(33), QStringLiteral("⚡️ Performance"));
    // Two spaces separate the content from the category in both grouped templates.
    EXPECT_EQ(textGrouped.at(14), QStringLiteral(" - {{content}}  {{category}} {{#tags}}{{tag}} {{/tags}}"));
    EXPECT_EQ(markdownGrouped.at(14), QStringLiteral(" - {{content}}  {{#category}}***{{category}}***{{/category}} "
                                                     "{{#tags}}`{{tag}}` {{/tags}}"));
    // The last block is security, with the variation selector.
    EXPECT_EQ(markdownGrouped.at(152), QStringLiteral("{{#security-group}}"));
    // Written with escapes through fromUtf16 so the expected string carries the U+FE0F code unit
    // explicitly, whatever the source file encoding.
    EXPECT_EQ(markdownGrouped.at(153), QString::fromUtf16(u"### \U0001F6E1\uFE0F {{type}}"));
}

TEST(BuiltInTemplates, HtmlStructure)
{
    // Runs the same structural checks over both HTML templates by address, without copying them.
    for (const QString *html : {&builtInHTMLTemplate(), &builtInHTMLTemplateGrouped()}) {
        EXPECT_TRUE(html->startsWith(QStringLiteral("<html>")));
        EXPECT_TRUE(html->contains(QStringLiteral("<meta charset=\"utf-8\">")));
        EXPECT_TRUE(html->contains(QStringLiteral("content=\"width=device-width, initial-scale=1\"")));
        EXPECT_TRUE(html->contains(QStringLiteral("background-color: #66098b;")));
        EXPECT_TRUE(html->contains(QStringLiteral("<h1>{{appName}}</h1>")));
        EXPECT_TRUE(html->contains(QStringLiteral("📅 {{releasedate}}")));
        EXPECT_FALSE(html->contains(QStringLiteral("<script")));
        // No tag written with triple braces may appear in either HTML template.
        EXPECT_FALSE(html->contains(QStringLiteral("{{{")));
        // Every section opener has its closer.
        static const QRegularExpression opener(QStringLiteral("\\{\\{#([a-zA-Z_-]+)\\}\\}"));
        for (auto it = opener.globalMatch(*html); it.hasNext();) {
            const QString name = it.next().captured(1);
            // Compares only totals of openers and closers, not their nesting or order. A name seen
            // several times is checked once per occurrence.
            EXPECT_EQ(html->count(QStringLiteral("{{#") + name + QStringLiteral("}}")),
                      html->count(QStringLiteral("{{/") + name + QStringLiteral("}}")))
                << qPrintable(name);
        }
    }
    // The plain HTML template shows a type badge per change, while the grouped one has none and
    // instead holds exactly two "changesgrouped" sections.
    EXPECT_TRUE(builtInHTMLTemplate().contains(QStringLiteral("<div class=\"type-badge\">{{type}}</div>")));
    EXPECT_TRUE(builtInHTMLTemplate().contains(QStringLiteral("background-color: #fefad6;")));
    EXPECT_TRUE(builtInHTMLTemplateGrouped().contains(QStringLiteral("background-color: #fae192;")));
    EXPECT_FALSE(builtInHTMLTemplateGrouped().contains(QStringLiteral("type-badge")));
    EXPECT_EQ(builtInHTMLTemplateGrouped().count(QStringLiteral("{{#changesgrouped}}")), 2);
}

TEST(NewDocument, DefaultContent)
{
    // newDefaultChangelog returns one unreleased, empty release, three templates and a
    // configuration with one category and one tag.
    const auto changelog = newDefaultChangelog();
    ASSERT_EQ(changelog->releases().size(), 1);
    const auto release = changelog->releases().first();
    EXPECT_TRUE(release->unreleased());
    EXPECT_TRUE(release->content().isEmpty());
    EXPECT_FALSE(release->isHeadOfReleases());

    EXPECT_EQ(changelog->templates().keys(),
              (QStringList{QStringLiteral("HTML"), QStringLiteral("Markdown"), QStringLiteral("Rich Text")}));
    const auto markdown = changelog->templates().value(QStringLiteral("Markdown"));
    EXPECT_EQ(markdown->type(), QStringLiteral("Markdown"));
    EXPECT_EQ(markdown->title(), QStringLiteral("Markdown"));
    EXPECT_EQ(markdown->fileType(), QStringLiteral("md"));
    EXPECT_EQ(markdown->content(), builtInMarkdownTemplate());
    const auto html = changelog->templates().value(QStringLiteral("HTML"));
    EXPECT_EQ(html->fileType(), QStringLiteral("html"));
    EXPECT_EQ(html->content(), builtInHTMLTemplate());
    const auto rich = changelog->templates().value(QStringLiteral("Rich Text"));
    EXPECT_EQ(rich->fileType(), QStringLiteral("rtfd"));
    // The Rich Text template keeps its body in contentRTFD, leaving content empty, and that body
    // equals what loadBuiltInRichTextTemplate returns.
    EXPECT_TRUE(rich->content().isEmpty());
    EXPECT_EQ(rich->contentRTFD(), loadBuiltInRichTextTemplate());
    EXPECT_FALSE(rich->contentRTFD().isEmpty());

    const auto config = changelog->config();
    EXPECT_EQ(config->appName(), QStringLiteral("MyApp"));
    EXPECT_EQ(config->changelogTitle(), QStringLiteral("Changelog"));
    EXPECT_EQ(config->changelogSubtitle(), QStringLiteral("New updates and improvements to 'MyApp'"));
    ASSERT_EQ(config->categoryList().size(), 1);
    EXPECT_EQ(config->categoryList().first()->title(), QStringLiteral("Localization"));
    ASSERT_EQ(config->tagList().size(), 1);
    EXPECT_EQ(config->tagList().first()->title(), QStringLiteral("User"));
    EXPECT_EQ(config->publishMaxNumberReleases(), 99999);
}

// Titles read "<type> <variant> Template <n>", with two spaces when there is no variant; n is 4
// because a fresh document already holds three templates. Unknown kinds ("Custom") get the plain
// text template and "txt". "JSON" and the capitalised variant "Grouped" get the plain Markdown
// template and "md", whatever the kind.
TEST(TemplateCatalogue, CreateByKindAndVariant)
{
    struct Case {
        const char *type;
        std::optional<QString> variant;
        const char *title;
        const char *fileType;
        const QString *content;
    };
    // Content expected for the Rich Text kinds, whose body lives in contentRTFD.
    const QString empty;
    const Case cases[] = {
        {"Text", std::nullopt, "Text  Template 4", "txt", &builtInTextTemplate()},
        {"Custom", std::nullopt, "Custom  Template 4", "txt", &builtInTextTemplate()},
        {"Plain", QStringLiteral("grouped"), "Plain grouped Template 4", "txt", &builtInTextTemplateGrouped()},
        {"Markdown", QStringLiteral("grouped"), "Markdown grouped Template 4", "md", &builtInMarkdownTemplateGrouped()},
        {"HTML", std::nullopt, "HTML  Template 4", "html", &builtInHTMLTemplate()},
        {"HTML", QStringLiteral("grouped"), "HTML grouped Template 4", "html", &builtInHTMLTemplateGrouped()},
        {"HTML", QStringLiteral("Grouped"), "HTML Grouped Template 4", "md", &builtInMarkdownTemplate()},
        {"JSON", std::nullopt, "JSON  Template 4", "md", &builtInMarkdownTemplate()},
        {"Rich Text", std::nullopt, "Rich Text  Template 4", "rtfd", &empty},
        {"Rich Text", QStringLiteral("grouped"), "Rich Text grouped Template 4", "rtfd", &empty},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh document per case keeps the template count, and so the number 4 in each title,
        // the same.
        const auto changelog = newDefaultChangelog();
        int edits = 0;
        // Counts contentChanged signals; createTemplate must emit exactly one.
        QObject::connect(changelog.get(), &Changelog::contentChanged, [&edits] { ++edits; });
        const auto templ = changelog->createTemplate(QLatin1String(c.type), c.variant);
        EXPECT_EQ(edits, 1);
        // A created template is stored under its identifier text, not under its kind name.
        EXPECT_EQ(changelog->templates().value(templ->idText()), templ);
        EXPECT_EQ(templ->type(), QLatin1String(c.type));
        EXPECT_EQ(templ->title(), QLatin1String(c.title));
        EXPECT_EQ(templ->fileType(), QLatin1String(c.fileType));
        EXPECT_EQ(templ->content(), *c.content);
        // Only the Rich Text kind gets a non-empty contentRTFD.
        EXPECT_EQ(templ->contentRTFD().isEmpty(), QLatin1String(c.type) != QLatin1String("Rich Text"));
        EXPECT_TRUE(templ->translations().isEmpty());
        EXPECT_FALSE(templ->trash());
    }
}

TEST(TemplateCatalogue, DiagnosticsGoToTheLogNotToStandardOutput)
{
    const auto changelog = newDefaultChangelog();
    // LogCapture is created before the calls so it sees the debug lines they write.
    test::LogCapture logs;
    ::testing::internal::CaptureStdout();
    const auto templ = changelog->createTemplate(QStringLiteral("Text"));
    changelog->deleteTemplate(templ);
    // Nothing written to standard output between CaptureStdout and here.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string());
    QStringList lines = logs.texts(QStringLiteral("Global"), LogLevel::Debug);
    // Keeps only lines that begin with one of the three diagnostic prefixes, so other debug output
    // does not change the count.
    lines = lines.filter(QRegularExpression(QStringLiteral("^(customId|customTemplate|template!)")));
    ASSERT_EQ(lines.size(), 3) << qPrintable(lines.join(u'\n'));
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("customId ") + templ->idText() + QStringLiteral(" keys [")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("customTemplate ")));
    // The delete step logs the identifier text of the deleted template.
    EXPECT_EQ(lines[2], QStringLiteral("template!.id.uuidString ") + templ->idText());
}

// The number in a title is the catalogue size plus one at creation. Starting from 3 entries: 4,
// then 5 (trashed, yet still counted), then 6. Deleting the first leaves 5 entries, so the next
// title repeats 6.
TEST(TemplateCatalogue, NumbersFollowTheMapSize)
{
    const auto changelog = newDefaultChangelog();
    const auto first = changelog->createTemplate(QStringLiteral("Text"));
    changelog->createTemplate(QStringLiteral("Text"))->setTrash(true);
    EXPECT_EQ(changelog->createTemplate(QStringLiteral("Text"))->title(), QStringLiteral("Text  Template 6"));
    changelog->deleteTemplate(first);
    EXPECT_EQ(changelog->createTemplate(QStringLiteral("Text"))->title(), QStringLiteral("Text  Template 6"));
    // 36 characters (32 hex digits and 4 hyphens), so the identifier text has no braces, and it is
    // upper case.
    EXPECT_EQ(first->idText().size(), 36);
    EXPECT_EQ(first->idText(), first->idText().toUpper());
}

TEST(TemplateCatalogue, DeleteFindsOnlyTheEntryUnderTheIdentifier)
{
    test::LogCapture logs;
    const auto changelog = newDefaultChangelog();
    // A default kept under its kind name, even in the trash, stays.
    const auto markdown = changelog->templates().value(QStringLiteral("Markdown"));
    // Trashed, yet still not removed: deleteTemplate looks the template up under its identifier,
    // but the default sits under "Markdown".
    markdown->setTrash(true);
    changelog->deleteTemplate(markdown);
    EXPECT_EQ(changelog->templates().value(QStringLiteral("Markdown")), markdown);
    // The two counts logged are the catalogue size before and after the delete; equal counts mean
    // nothing was removed.
    EXPECT_TRUE(logs.contains(QStringLiteral("Global"), LogLevel::Debug, QStringLiteral("templateCount1 3 templateCount2 3")));

    changelog->deleteTemplate(nullptr);
    changelog->deleteTemplate(Template::create(Template::kHTML, QStringLiteral("html"), QStringLiteral("x"), {}, {}));
    // A null pointer and a template never added to the catalogue also leave the size at 3, each
    // logging the same line, for three such lines in all.
    EXPECT_EQ(logs.texts(QStringLiteral("Global"), LogLevel::Debug).count(QStringLiteral("templateCount1 3 templateCount2 3")), 3);
    EXPECT_EQ(changelog->templates().size(), 3);

    const auto created = changelog->createTemplate(QStringLiteral("HTML"));
    created->setTrash(true);
    changelog->deleteTemplate(created);
    // A created template, keyed by its identifier, is found and removed, taking the count from 4
    // to 3.
    EXPECT_FALSE(changelog->templateWithId(created->id()));
    EXPECT_TRUE(logs.contains(QStringLiteral("Global"), LogLevel::Debug, QStringLiteral("templateCount1 4 templateCount2 3")));
}

TEST(TemplateCatalogue, FindById)
{
    const auto changelog = newDefaultChangelog();
    const auto html = changelog->templates().value(QStringLiteral("HTML"));
    // templateWithId finds the default HTML template by its id even though the catalogue keys it
    // by kind name; an unknown UUID gives nullptr.
    EXPECT_EQ(changelog->templateWithId(html->id()), html);
    EXPECT_EQ(changelog->templateWithId(QUuid::createUuid()), nullptr);
}
