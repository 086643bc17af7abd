// Every filling stops at its output budget, however often a document lists
// the same change or release, and an honest document of any size fills whole.

#include "render/OutputBudget.h"
#include "render/PreviewGenerator.h"
#include "render/TemplateBuilder.h"

#include "model/BuiltInTemplates.h"
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/NewDocument.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Template.h"
#include "model/Version.h"

#include "PeakMemory.h"

#include <gtest/gtest.h>

using namespace tq;
using tq::test::peakMemory;

namespace {

// A small document whose filled text would be billions of characters: one
// change of 10,000 characters listed 100,000 times in a release that the
// document lists 25 times (a file can share objects that way).
ChangelogPtr runawayDocument()
{
    // Tests the output budget. runawayDocument shares one Change and one Release object many
    // times, so a full fill would be about 2.5e10 characters. Each path must instead end with
    // "Rendered text too large" or, for rich text, richTextTooLargeText, while peak memory grows
    // by less than 2^30: fillTemplate, fillEditorPreview, both PreviewGenerator updates and
    // fillTemplateRTFD. honestDocument builds separate objects and shows that a large document
    // fills whole beyond OutputBudget::kFloor, and that forFilling minus kFloor exceeds what each
    // built-in template fills. A last test shows that shared objects are still rendered once for
    // each time they are listed.
    ChangelogPtr changelog = newDefaultChangelog();
    const ChangePtr change = Change::create(TypeEnum::Fixed, QString(10000, u'x'));
    const ReleasePtr release = Release::create();
    release->setVersion(Version::create(1, 0, 0, false, 0, QString()));
    release->setReleaseDate(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    // 100,000 copies of the same Change pointer, so 10,000 × 100,000 × 25 releases gives 25
    // billion characters of content alone.
    release->setChanges(QList<ChangePtr>(100000, change));
    changelog->setReleases(QList<ReleasePtr>(25, release));
    return changelog;
}

TemplatePtr templateOfKind(const Changelog &changelog, const QString &kind)
{
    // Returns the first of the changelog's templates whose type equals the kind, or nullptr, which
    // the tests stop on with ASSERT_TRUE.
    for (const TemplatePtr &templ : changelog.templates()) {
        if (templ->type() == kind)
            return templ;
    }
    return nullptr;
}

TEST(OutputBudget, EveryFillingStopsAtTheBudgetAndSaysSo)
{
    const ChangelogPtr changelog = runawayDocument();
    const qint64 before = peakMemory();
    for (const QString &kind : {Template::kMarkdown, Template::kHTML}) {
        SCOPED_TRACE(kind.toStdString());
        const TemplatePtr templ = templateOfKind(*changelog, kind);
        ASSERT_TRUE(templ);
        // A limit of 99999 keeps all 25 releases, since the limit caps how many releases are
        // filled.
        const QString filled = TemplateBuilder::fillTemplate(templ->content(), QStringLiteral("en"), *changelog,
                                                             99999, kind);
        // The budget error carries the same "🐞 " prefix as other fill errors.
        EXPECT_TRUE(filled.startsWith(QStringLiteral("🐞 "))) << filled.left(80).toStdString();
        EXPECT_TRUE(filled.contains(QStringLiteral("Rendered text too large")));
        EXPECT_TRUE(TemplateBuilder::fillEditorPreview(templ->content(), *changelog, 99999, kind)
                        .contains(QStringLiteral("Rendered text too large")));
        // The previews show the error instead of the runaway text.
        PreviewGenerator::updatePreviewContent(*changelog, QStringLiteral("budget"), *templ);
        // updatePreviewContent stores its result in the template's previewContent, which must hold
        // the error, not the text.
        EXPECT_TRUE(templ->previewContent().contains(QStringLiteral("Rendered text too large")));
    }
    const TemplatePtr rich = templateOfKind(*changelog, Template::kRichText);
    ASSERT_TRUE(rich);
    // Rich-text filling yields an AttributedString whose text is the fixed richTextTooLargeText
    // rather than a "🐞" line.
    EXPECT_EQ(TemplateBuilder::fillTemplateRTFD(rich->contentRTFD(), QStringLiteral("en"), *changelog, 99999).text(),
              TemplateBuilder::richTextTooLargeText());
    PreviewGenerator::updatePreviewContentRTFD(*changelog, QStringLiteral("budget"), *rich);
    EXPECT_EQ(rich->previewContentRTFD().text(), TemplateBuilder::richTextTooLargeText());
    // Never near the size of the whole text (tens of gigabytes).
    EXPECT_LT(peakMemory() - before, qint64(1) << 30);
}

// An honest document: every release and change its own object, each change
// with a category, two tags and two translations.
ChangelogPtr honestDocument(int releaseCount, int textLength)
{
    ChangelogPtr changelog = newDefaultChangelog();
    const auto translated = [](const QString &text) {
        return LocalizationList{Localization::create(QStringLiteral("de"), QStringLiteral("DE ") + text),
                                Localization::create(QStringLiteral("fr"), QStringLiteral("FR ") + text)};
    };
    const CategoryPtr category = Category::create(QStringLiteral("Editor"), translated(QStringLiteral("Editor")));
    const QList<TagPtr> tags{Tag::create(QStringLiteral("User"), translated(QStringLiteral("User"))),
                             Tag::create(QStringLiteral("Admin"), translated(QStringLiteral("Admin")))};
    changelog->config()->setTagList(tags);
    changelog->config()->setCategoryList({category});
    QList<ReleasePtr> releases;
    for (int r = 0; r < releaseCount; ++r) {
        const ReleasePtr release = Release::create();
        // Versions run r/10.r%10.0, so release 199 is 19.9.0.
        release->setVersion(Version::create(r / 10, r % 10, 0, false, 0, QString()));
        release->setReleaseDate(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        release->setContent(QStringLiteral("Release %1").arg(r));
        QList<ChangePtr> changes;
        for (int c = 0; c < 10; ++c) {
            // Each text starts with "r c ", so 200 releases × 10 changes × 10,000 y's come to
            // about 20 million characters.
            const QString text = QStringLiteral("%1 %2 ").arg(r).arg(c) + QString(textLength, u'y');
            // Indexes allCases() with 0 to 9, giving each release one change of each of the first
            // ten types, each with its own translations, both tags and the category.
            changes.append(Change::create(TypeEnum::allCases()[std::size_t(c)], text, QString(), translated(text),
                                          tags, category));
        }
        release->setChanges(changes);
        releases.append(release);
    }
    changelog->setReleases(releases);
    return changelog;
}

TEST(OutputBudget, AnHonestDocumentFillsWholePastTheFloor)
{
    // About 20 million characters of text: more than the budget's floor.
    const ChangelogPtr changelog = honestDocument(200, 10000);
    const QString markdown = TemplateBuilder::fillTemplate(builtInMarkdownTemplate(), QStringLiteral("en"),
                                                           *changelog, 99999, Template::kMarkdown);
    EXPECT_FALSE(markdown.startsWith(QStringLiteral("🐞"))) << markdown.left(80).toStdString();
    // The output passes kFloor, so the budget grows past its floor for a large honest document.
    EXPECT_GT(markdown.size(), OutputBudget::kFloor);
    // "199 9 " starts the text of the last release's last change, so the fill reached the end of
    // the document.
    EXPECT_TRUE(markdown.contains(QStringLiteral("199 9 yyy")));
    const TemplatePtr rich = templateOfKind(*changelog, Template::kRichText);
    ASSERT_TRUE(rich);
    const AttributedString filled =
        TemplateBuilder::fillTemplateRTFD(rich->contentRTFD(), QStringLiteral("en"), *changelog, 99999);
    EXPECT_NE(filled.text(), TemplateBuilder::richTextTooLargeText());
    EXPECT_GT(filled.length(), OutputBudget::kFloor);
}

TEST(OutputBudget, TheBudgetAboveTheFloorCoversEveryBuiltInTemplate)
{
    // Both grow with the document, so what holds for a small one holds for
    // any size: the part of the budget above the floor alone is more than
    // each built-in template fills, in every language.
    const ChangelogPtr changelog = honestDocument(30, 60);
    const struct {
        const char *name;
        QString text;
        QString kind;
    } templates[] = {
        {"text", builtInTextTemplate(), Template::kText},
        {"grouped text", builtInTextTemplateGrouped(), Template::kText},
        {"Markdown", builtInMarkdownTemplate(), Template::kMarkdown},
        {"grouped Markdown", builtInMarkdownTemplateGrouped(), Template::kMarkdown},
        {"HTML", builtInHTMLTemplate(), Template::kHTML},
        {"grouped HTML", builtInHTMLTemplateGrouped(), Template::kHTML},
    };
    for (const auto &templ : templates) {
        // The allowance is the budget for this document, limit and template length, minus the
        // floor. Each fill must stay strictly below it.
        const qint64 allowance = OutputBudget::forFilling(*changelog, 99999, templ.text.size()) - OutputBudget::kFloor;
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("de")}) {
            SCOPED_TRACE(std::string(templ.name) + " " + lang.toStdString());
            const QString filled = TemplateBuilder::fillTemplate(templ.text, lang, *changelog, 99999, templ.kind);
            ASSERT_FALSE(filled.startsWith(QStringLiteral("🐞")));
            EXPECT_LT(filled.size(), allowance);
        }
    }
    for (const AttributedString &rich : {loadBuiltInRichTextTemplate(), loadBuiltInGroupedRichTextTemplate()}) {
        const qint64 allowance = OutputBudget::forFilling(*changelog, 99999, rich.length()) - OutputBudget::kFloor;
        // Rich-text templates are checked only in German.
        EXPECT_LT(TemplateBuilder::fillTemplateRTFD(rich, QStringLiteral("de"), *changelog, 99999).length(), allowance);
    }
}

TEST(OutputBudget, AChangeListedTwiceIsFilledTwice)
{
    ChangelogPtr changelog = newDefaultChangelog();
    const ChangePtr change = Change::create(TypeEnum::Feature, QStringLiteral("Twice"));
    const ReleasePtr release = Release::create();
    release->setVersion(Version::create(2, 0, 0, false, 0, QString()));
    release->setChanges({change, change});
    // One change listed twice in a release that is listed twice. Each listing must render, so no
    // shared object is filled only once.
    changelog->setReleases({release, release});
    const QString filled = TemplateBuilder::fillTemplate(
        QStringLiteral("{{#releases}}{{version_major}}:{{#changes}}[{{content}}]{{/changes}}{{#changesgrouped}}"
                       "{{#feature}}<{{content}}>{{/feature}}{{/changesgrouped}}\n{{/releases}}"),
        QStringLiteral("en"), *changelog, 99, Template::kText);
    // 2 releases, each with 2 changes in the plain list and 2 in the feature group, give four
    // "Twice" per line.
    EXPECT_EQ(filled, QStringLiteral("2:[Twice][Twice]<Twice><Twice>\n2:[Twice][Twice]<Twice><Twice>\n"));
}

} // namespace
