// The data a filling reads straight from the model gives the same output
// and the same errors as the data tree of the same changelog, for the
// built-in templates and for templates that reach into every corner of the
// data: fall-through lookups, dotted names, inverted sections, lists and
// plain values opened as sections, the implicit iterator and filters.

#include "TextFixtures.h"

#include "model/BuiltInTemplates.h"
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Template.h"
#include "model/TypeTranslation.h"
#include "model/Version.h"
#include "mustache/MustacheTemplate.h"
#include "mustache/MustacheValueData.h"
#include "render/ChangelogTemplateData.h"
#include "render/TemplateBuilder.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using test::change;
using test::emptyChangelog;
using test::releasedRelease;
using test::unreleasedRelease;

// A document with a bit of everything: translations, localized type names,
// hidden and trashed releases and changes, a beta, a change and a tag held
// twice, a change without category, texts that need escaping.
ChangelogPtr variedChangelog()
{
    // Built on the sample document, adding texts with characters that HTML escaping changes, so a
    // difference in escaping between the two data sources would show.
    auto changelog = test::sampleChangelog();
    Config &config = *changelog->config();
    config.setSubtitleTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Neu in <Quill>"))});
    changelog->typesLocalizations()->setEntries(
        TypeEnum::Fixed, {TypeTranslation::create(TypeEnum::Fixed, QStringLiteral("de"), QStringLiteral("Behoben"))});

    // The ampersand and quotes need escaping in HTML output; the tag is attached twice below to
    // check that duplicates are kept on both sides.
    auto tag = Tag::create(QStringLiteral("Pro & 'Team'"));
    auto category = Category::create(QStringLiteral("Docs"),
                                     {Localization::create(QStringLiteral("de"), QStringLiteral("Doku"))});
    // The same change object is put into two releases and twice into one, so per-release building
    // must not lose or merge repeated entries.
    auto shared = change(TypeEnum::Breaking, QStringLiteral("Drop \"v1\" <api>"));
    shared->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Kein v1 mehr"))});
    shared->setTags({tag, tag});
    shared->setCategory(category);

    // 23:30 on the last day of the year, close to both the day and the year boundary when dates
    // are formatted.
    auto second = releasedRelease(2, 1, 0, QStringLiteral("Second & last"), QDateTime(QDate(2024, 12, 31), QTime(23, 30)));
    second->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Zweite"))});
    // Five entries: the shared change twice, a shown removal, a hidden chore and a trashed
    // deprecation.
    second->setChanges({shared, change(TypeEnum::Removed, QStringLiteral("Old menu")),
                        change(TypeEnum::Chore, QStringLiteral("hidden chore"), false),
                        change(TypeEnum::Deprecated, QStringLiteral("trashed"), true, true), shared});
    // No description and no changes, so every list and group in this release is empty.
    auto empty = releasedRelease(2, 0, 3, QString(), QDateTime(QDate(2024, 6, 1), QTime(0, 15)));
    auto third = releasedRelease(2, 0, 4, QStringLiteral("Again"), QDateTime(QDate(2024, 7, 1), QTime(8, 0)));
    third->setChanges({shared});

    // Appended after the sample's own releases, so stored order is not version order.
    QList<ReleasePtr> releases = changelog->releases();
    releases.append({second, empty, third});
    changelog->setReleases(releases);
    return changelog;
}

// Unreleased release with nothing to say: no description, only trashed
// changes.
ChangelogPtr silentUnreleasedChangelog()
{
    // The unreleased release has no description and only a trashed change, so both sources must
    // leave the "unreleased" key out.
    auto changelog = emptyChangelog();
    auto unreleased = unreleasedRelease();
    unreleased->setChanges({change(TypeEnum::Feature, QStringLiteral("gone"), true, true)});
    auto release = releasedRelease(1, 0, 0, QStringLiteral("one"));
    release->setChanges({change(TypeEnum::Feature, QStringLiteral("kept"))});
    changelog->setReleases({unreleased, release});
    return changelog;
}

// An unreleased release without description whose hidden change keeps it.
ChangelogPtr hiddenChangeUnreleasedChangelog()
{
    // The hidden, untrashed change keeps the unreleased entry but leaves its lists empty.
    auto changelog = emptyChangelog();
    auto unreleased = unreleasedRelease();
    unreleased->setChanges({change(TypeEnum::Fixed, QStringLiteral("hidden"), false)});
    changelog->setReleases({unreleased});
    return changelog;
}

// Built once on first use and returned by reference. Each template aims at a lookup rule where two
// data sources could disagree, and the last five must fail when rendered, so that errors are
// compared too.
const QStringList &hostileTemplates()
{
    static const QStringList templates = {
        // Fall-through: keys a map lacks come from the maps beneath it.
        QStringLiteral("{{#releases}}{{appName}}/{{changelogTitle}}{{#changes}}[{{emoji}}{{type}}|{{version_major}}|"
                       "{{#changesgrouped}}{{#breaking}}{{emoji}}:{{content}}{{/breaking}}{{/changesgrouped}}]"
                       "{{/changes}}{{/releases}}"),
        QStringLiteral("{{#unreleased}}{{content}}|{{version_major}}|{{releasedate}}|{{#changes}}{{content}},"
                       "{{/changes}}{{#feature-group}}{{type}}{{/feature-group}}{{/unreleased}}"),
        // Dotted names, also through plain values and missing parts.
        QStringLiteral("{{unreleased.content}}|{{unreleased.changesgrouped.feature}}|{{releases.content}}|"
                       "{{#releases}}{{changesgrouped.fixed.type}}{{#changesgrouped.breaking}}{{tags.tag}}"
                       "{{content.length}}{{/changesgrouped.breaking}}{{fixed-group.type}}{{/releases}}"),
        // Inverted sections over every kind of value.
        QStringLiteral("{{^unreleased}}no unreleased{{/unreleased}}{{^releases}}no releases{{/releases}}"
                       "{{#releases}}{{^changes}}empty{{/changes}}{{^content}}no text{{/content}}"
                       "{{^version_showPatch}}no patch{{/version_showPatch}}{{^version_patch}}patch 0{{/version_patch}}"
                       "{{^feature-group}}no features{{/feature-group}}{{#changes}}{{^tags}}untagged{{/tags}}"
                       "{{^category}}uncategorized{{/category}}{{/changes}}{{^changesgrouped}}never{{/changesgrouped}}"
                       "{{/releases}}"),
        // The implicit iterator and plain values opened as sections.
        QStringLiteral("{{#releases}}<{{.}}>{{#content}}({{.}}){{/content}}{{#version_major}}m{{.}}{{/version_major}}"
                       "{{#version_beta}}b{{.}}{{/version_beta}}{{#version_betaVersion}}beta{{.}}{{/version_betaVersion}}"
                       "{{#releasedate}}@{{.}}{{/releasedate}}{{#changes}}{{#tags}}[{{.}}{{tag}}]{{/tags}}"
                       "{{#category}}{{.}}{{/category}}{{/changes}}{{feature-group}}{{fixed-group}}{{/releases}}"),
        // Lists inside lists, triple braces, a section over a map.
        QStringLiteral("{{#releases}}{{{content}}}{{#changesgrouped}}{{#feature}}{{{content}}}{{/feature}}"
                       "{{#fixed}}{{&type}}{{/fixed}}{{/changesgrouped}}{{#fixed-group}}{{{type}}}{{/fixed-group}}"
                       "{{/releases}}"),
        // The registered formatter, as a call and as a section.
        QStringLiteral("{{#releases}}{{format(releasedate)}}{{format(changes)}}{{#format}}{{content}}{{/format}}"
                       "{{/releases}}"),
        // Errors: values that are no filters, and a missing one.
        QStringLiteral("{{#releases}}\n{{content(releasedate)}}{{/releases}}"),
        QStringLiteral("{{#releases}}\n\n{{changes(content)}}{{/releases}}"),
        QStringLiteral("{{unreleased(appName)}}"),
        QStringLiteral("{{#releases}}{{nothing(content)}}{{/releases}}"),
        QStringLiteral("{{^releases}}{{/releases}}{{#changesgrouped}}{{missing(content)}}{{/changesgrouped}}"),
    };
    // The errors come from rendering, not compiling: render() expects every template here to
    // compile.
    return templates;
}

// The six built-in templates, used as the realistic half of every comparison.
QStringList builtInTemplates()
{
    return {builtInTextTemplate(),     builtInTextTemplateGrouped(), builtInMarkdownTemplate(),
            builtInMarkdownTemplateGrouped(), builtInHTMLTemplate(), builtInHTMLTemplateGrouped()};
}

// text is empty when compiling or rendering failed, and error then holds the failure.
struct Rendering {
    std::optional<QString> text;
    MustacheError error;
};

// Both sides get the same "format" filter, which always returns a default value, so templates
// calling it render identically whichever data is used.
Rendering render(const QString &text, MustacheTemplate::ContentType type, const MustacheData &data)
{
    Rendering result;
    auto compiled = MustacheTemplate::compile(text, &result.error, type);
    EXPECT_TRUE(compiled) << text.toStdString();
    if (!compiled)
        return result;
    compiled->registerValue(QStringLiteral("format"),
                            MustacheValue::filter([](const MustacheValue &) { return MustacheValue(); }));
    result.text = compiled->render(data, &result.error);
    return result;
}

// Equal texts when both succeed; otherwise kind, line and message must all match, so an error
// reported on another line also fails.
void expectSame(const Rendering &tree, const Rendering &model)
{
    ASSERT_EQ(tree.text.has_value(), model.text.has_value()) << tree.error.message.toStdString();
    if (tree.text) {
        EXPECT_EQ(*tree.text, *model.text);
    } else {
        EXPECT_EQ(tree.error.kind, model.error.kind);
        EXPECT_EQ(tree.error.line, model.error.line);
        EXPECT_EQ(tree.error.message, model.error.message);
    }
}

// Resolves the title and subtitle in the language the same way the tree does, so both data sources
// start from the same texts.
ChangelogTemplateData::Texts textsOf(const Changelog &changelog, const QString &lang)
{
    const Config &config = *changelog.config();
    return {lang, config.appName(), config.title(lang), config.subtitle(lang)};
}

TEST(ChangelogTemplateData, RendersLikeTheDataTree)
{
    const struct {
        const char *name;
        ChangelogPtr changelog;
    } documents[] = {
        {"varied", variedChangelog()},
        {"silent unreleased", silentUnreleasedChangelog()},
        {"hidden change unreleased", hiddenChangeUnreleasedChangelog()},
        {"empty", emptyChangelog()},
    };
    const QStringList templates = builtInTemplates() + hostileTemplates();
    for (const auto &document : documents) {
        for (const char *lang : {"en", "de"}) {
            // 25 keeps all releases, 2 cuts the list short, 0 leaves it empty.
            for (qint64 limit : {qint64(25), qint64(2), qint64(0)}) {
                const MustacheValue tree =
                    TemplateBuilder::changelogData(QString::fromUtf8(lang), *document.changelog, limit);
                const ChangelogTemplateData model(*document.changelog,
                                                  textsOf(*document.changelog, QString::fromUtf8(lang)), limit, false);
                for (const QString &text : templates) {
                    for (auto type : {MustacheTemplate::ContentType::Html, MustacheTemplate::ContentType::Text}) {
                        SCOPED_TRACE(testing::Message() << document.name << ", " << lang << ", limit " << limit
                                                        << ", html " << (type == MustacheTemplate::ContentType::Html)
                                                        << ":\n" << text.left(200).toStdString());
                        // The same tree is read through MustacheValueData on one side, while the
                        // model-backed data answers the same lookups on the other.
                        expectSame(render(text, type, MustacheValueData(tree)), render(text, type, model));
                        // Stops the whole test at the first failure, since every later case would
                        // repeat similar differences and flood the log.
                        if (testing::Test::HasFailure())
                            return; // the first difference says enough
                    }
                }
            }
        }
    }
}

// The editor's preview: Boolean group keys, no release dates, the preview
// language and placeholders for empty texts.
TEST(ChangelogTemplateData, EditorPreviewRendersLikeTheDataTree)
{
    // Same releases as the varied document, but empty app name, title and subtitle, so the
    // preview's placeholders for empty texts get used.
    const ChangelogPtr varied = variedChangelog();
    const ChangelogPtr untitled = emptyChangelog(QString(), QString(), QString());
    untitled->setReleases(varied->releases());
    for (const ChangelogPtr &changelog : {varied, untitled}) {
        for (const char *lang : {"en", "de"}) {
            // The preview takes its language from the config, so it is set before each build of
            // the tree.
            changelog->config()->setCurrentLanguageLocale(QString::fromUtf8(lang));
            const MustacheValue tree = TemplateBuilder::editorPreviewData(*changelog, 25);
            for (const QString &text : builtInTemplates() + hostileTemplates()) {
                SCOPED_TRACE(testing::Message() << lang << ":\n" << text.left(200).toStdString());
                // The preview is always compared against HTML-escaped rendering of the tree, even
                // though the kind passed is Markdown.
                const Rendering expected = render(text, MustacheTemplate::ContentType::Html, MustacheValueData(tree));
                const TemplateBuilder::EditorFill filled =
                    TemplateBuilder::fillEditorPreviewChecked(text, *changelog, 25, Template::kMarkdown);
                // Success on one side must match success on the other before texts or errors are
                // compared.
                ASSERT_EQ(expected.text.has_value(), !filled.error.has_value());
                if (expected.text) {
                    EXPECT_EQ(filled.text, *expected.text);
                } else {
                    EXPECT_EQ(filled.error->line, expected.error.line);
                    EXPECT_EQ(filled.error->message, expected.error.message);
                }
            }
        }
    }
}

// The whole filling, per template kind, matches the tree's rendering tidied.
TEST(ChangelogTemplateData, FillTemplateMatchesTheDataTree)
{
    const ChangelogPtr changelog = variedChangelog();
    // Each kind picks plain-text or HTML escaping from fillsAsPlainText, as the expected rendering
    // must.
    for (const QString &kind : {Template::kMarkdown, Template::kHTML, Template::kText, Template::kPlain}) {
        const auto type = TemplateBuilder::fillsAsPlainText(kind) ? MustacheTemplate::ContentType::Text
                                                                  : MustacheTemplate::ContentType::Html;
        for (const char *lang : {"en", "de"}) {
            const MustacheValue tree = TemplateBuilder::changelogData(QString::fromUtf8(lang), *changelog, 25);
            for (const QString &text : builtInTemplates()) {
                SCOPED_TRACE(testing::Message() << kind.toStdString() << ", " << lang << ":\n"
                                                << text.left(120).toStdString());
                const Rendering expected = render(text, type, MustacheValueData(tree));
                ASSERT_TRUE(expected.text);
                // fillTemplate must equal the tree's rendering after tidyBlankSpace, so tidying is
                // the only step allowed between rendering and the result.
                EXPECT_EQ(TemplateBuilder::fillTemplate(text, QString::fromUtf8(lang), *changelog, 25, kind),
                          TemplateBuilder::tidyBlankSpace(*expected.text));
            }
        }
    }
}

// A long document fills its list of releases in parts on several threads:
// the text, in one piece or in UTF-8 pieces, is still the data tree's.
TEST(ChangelogTemplateData, LongListsFillInPartsLikeTheDataTree)
{
    // Extends the varied document by 400 releases so the release list is long enough to be filled
    // in parts.
    const ChangelogPtr changelog = variedChangelog();
    QList<ReleasePtr> releases = changelog->releases();
    const QList<ReleasePtr> varied = releases;
    for (int i = 0; i < 400; ++i) {
        const ReleasePtr &model = varied[i % varied.size()];
        // Major 3 to 6 and minor i % 100 give each release its own version; the index suffix makes
        // every description distinct, and dates run one day apart.
        auto release = releasedRelease(3 + i / 100, i % 100, i % 3, model->content() + QString::number(i),
                                       QDateTime(QDate(2025, 1, 1).addDays(i), QTime(i % 24, 0)));
        release->setTranslations(model->translations());
        release->setChanges(model->changes());
        // Hides every release with i % 37 == 5 (5, 42, ...) and trashes every one with i % 41 == 7
        // (7, 48, ...), so skipped releases fall inside the parts.
        release->setVisible(i % 37 != 5);
        release->setTrash(i % 41 == 7);
        releases.append(release);
    }
    changelog->setReleases(releases);

    for (const QString &kind : {Template::kMarkdown, Template::kText}) {
        const auto type = TemplateBuilder::fillsAsPlainText(kind) ? MustacheTemplate::ContentType::Text
                                                                  : MustacheTemplate::ContentType::Html;
        for (const char *lang : {"en", "de"}) {
            // 1000 is above the number of releases, so none are cut off by the limit.
            const MustacheValue tree = TemplateBuilder::changelogData(QString::fromUtf8(lang), *changelog, 1000);
            // Each release ends in half a surrogate pair and begins with the
            // other half, so that the pairs straddle the parts.
            const QString straddling = QStringLiteral("{{#releases}}") + QChar(0xDC00)
                                       + QStringLiteral("{{version_minor}}") + QChar(0xD83D)
                                       + QStringLiteral("{{/releases}}");
            for (const QString &text : builtInTemplates() + hostileTemplates() + QStringList{straddling}) {
                SCOPED_TRACE(testing::Message() << kind.toStdString() << ", " << lang << ":\n"
                                                << text.left(120).toStdString());
                const Rendering expected = render(text, type, MustacheValueData(tree));
                const QString filled =
                    TemplateBuilder::fillTemplate(text, QString::fromUtf8(lang), *changelog, 1000, kind);
                // When the tree's rendering fails, the filled text must contain the error message
                // rather than leave it out.
                if (expected.text)
                    EXPECT_EQ(filled, TemplateBuilder::tidyBlankSpace(*expected.text));
                else
                    EXPECT_TRUE(filled.contains(expected.error.message)) << filled.toStdString();
                // The UTF-8 pieces, joined, must equal the UTF-8 of the whole text, so a piece
                // boundary between surrogate halves must give the same bytes as encoding the
                // whole.
                const QByteArrayList pieces =
                    TemplateBuilder::fillTemplateUtf8(text, QString::fromUtf8(lang), *changelog, 1000, kind);
                EXPECT_EQ(pieces.join(), filled.toUtf8());
            }
        }
    }
}

} // namespace
} // namespace tq
