#include "PreviewFixtures.h"
#include "render/PreviewGenerator.h"

#include "LogCapture.h"
#include "model/Localization.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tq {
namespace {

using test::makeDocument;

const QString kChanges = QStringLiteral("{{#releases}}{{#changes}}{{content}};{{/changes}}{{/releases}}");

// A Mustache template that lists the change texts of the released releases,
// with a translation per language given.
TemplatePtr addTextTemplate(Changelog &changelog, const QString &base, const QList<QPair<QString, QString>> &translations = {})
{
    LocalizationList records;
    for (const auto &[locale, text] : translations)
        records.append(Localization::create(locale, text));
    auto templ = Template::create(Template::kCustom, QStringLiteral("txt"), QStringLiteral("Test"), base, {}, records);
    TemplateMap templates = changelog.templates();
    templates.insert(templ->idText(), templ);
    changelog.setTemplates(templates);
    return templ;
}

// One released release whose single change has an English and a German text.
ChangelogPtr bilingualDocument()
{
    ChangelogPtr changelog = makeDocument(0);
    auto release = Release::create();
    release->setVersion(Version::create(2, 0, 0));
    release->appendChange(Change::create(TypeEnum::Feature, QStringLiteral("Hello"), QString(),
                                         {Localization::create(QStringLiteral("de"), QStringLiteral("Hallo"))}));
    changelog->addRelease(release);
    changelog->config()->setDefaultLangLocale(QStringLiteral("en"));
    return changelog;
}

struct ChoiceCase {
    const char *name;
    const char *previewLanguage;
    bool withTranslation;
    bool translationTrashed;
    const char *expected;
    const char *lastLogLine;
};

class PreviewGeneratorChoice : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(PreviewGeneratorChoice, FillsTheTextOfThePreviewLanguage)
{
    const ChoiceCase &c = GetParam();
    ChangelogPtr changelog = bilingualDocument();
    QList<QPair<QString, QString>> translations;
    if (c.withTranslation)
        translations = {{QStringLiteral("en"), QStringLiteral("EN-RECORD ") + kChanges},
                        {QStringLiteral("de"), QStringLiteral("DE ") + kChanges}};
    TemplatePtr templ = addTextTemplate(*changelog, QStringLiteral("BASE ") + kChanges, translations);
    for (const LocalizationPtr &record : templ->translations())
        record->setTrash(c.translationTrashed);
    changelog->config()->setCurrentLanguageLocale(QString::fromUtf8(c.previewLanguage));

    test::LogCapture log;
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    QSignalSpy viewState(changelog.get(), &Changelog::viewStateChanged);
    PreviewGenerator::updatePreviewContent(*changelog, QStringLiteral("Custom"), *templ);

    EXPECT_EQ(templ->previewContent(), QString::fromUtf8(c.expected));
    EXPECT_EQ(changelog->previewContent(), templ->previewContent());
    // Storing a preview is not an edit and announces nothing.
    EXPECT_EQ(content.count(), 0);
    EXPECT_EQ(viewState.count(), 0);
    const QStringList lines = log.texts(QStringLiteral("Previews"), LogLevel::Debug);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("updatePreviewContent Custom currentLanguageLocale %1 defaultLangLocale en")
                            .arg(QString::fromUtf8(c.previewLanguage)));
    EXPECT_EQ(lines[1], QString::fromUtf8(c.lastLogLine));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PreviewGeneratorChoice,
    ::testing::Values(
        // The base language fills the base content, even with a record for it.
        ChoiceCase{"BaseLanguage", "en", true, false, "BASE Hello;", "ready Task updatePreviewContent"},
        ChoiceCase{"Translation", "de", true, false, "DE Hallo;", "ready Task updatePreviewContent lang: de"},
        ChoiceCase{"TrashedTranslation", "de", true, true, "DE Hallo;", "ready Task updatePreviewContent lang: de"},
        // Without a record: the base content, filled with the language's data.
        ChoiceCase{"NoTranslation", "de", false, false, "BASE Hallo;", "ready Task updatePreviewContent lang: de"}),
    [](const ::testing::TestParamInfo<ChoiceCase> &caseInfo) { return std::string(caseInfo.param.name); });

TEST(PreviewGenerator, FillsAtMostTwentyFiveReleases)
{
    ChangelogPtr changelog = makeDocument(30);
    TemplatePtr templ = addTextTemplate(*changelog, QStringLiteral("{{#releases}}{{version_minor}} {{/releases}}"));
    PreviewGenerator::updatePreviewContent(*changelog, QStringLiteral("Custom"), *templ);
    QStringList expected;
    for (int minor = 29; minor >= 5; --minor)
        expected << QString::number(minor);
    EXPECT_EQ(templ->previewContent(), expected.join(QLatin1Char(' ')) + QLatin1Char(' '));
}

TEST(PreviewGenerator, StoresAFillingErrorLikeAResult)
{
    ChangelogPtr changelog = makeDocument(1);
    TemplatePtr templ = addTextTemplate(*changelog, QStringLiteral("{{#releases}} never closed"));
    PreviewGenerator::updatePreviewContent(*changelog, QStringLiteral("Custom"), *templ);
    EXPECT_TRUE(templ->previewContent().startsWith(QStringLiteral("🐞 "))) << templ->previewContent().toStdString();
    EXPECT_TRUE(templ->previewContent().endsWith(QStringLiteral("kind: parseError")));
    EXPECT_EQ(changelog->previewContent(), templ->previewContent());
}

// Rich text -------------------------------------------------------------

TemplatePtr addRichTemplate(Changelog &changelog, const QString &base, const QList<QPair<QString, QString>> &translations = {})
{
    LocalizationList records;
    for (const auto &[locale, text] : translations)
        records.append(Localization::create(locale, AttributedString(text)));
    auto templ = Template::create(Template::kRichText, QStringLiteral("rtfd"), QStringLiteral("Rich"), QString(),
                                  AttributedString(base), records);
    TemplateMap templates = changelog.templates();
    templates.insert(templ->idText(), templ);
    changelog.setTemplates(templates);
    return templ;
}

TEST(PreviewGenerator, RichTextStoresTheSameResultTwice)
{
    ChangelogPtr changelog = bilingualDocument();
    changelog->config()->setCurrentLanguageLocale(QStringLiteral("de"));
    TemplatePtr templ = addRichTemplate(*changelog, QStringLiteral("BASE {{appName}}"),
                                        {{QStringLiteral("de"), QStringLiteral("DE {{appName}}")}});
    test::LogCapture log;
    PreviewGenerator::updatePreviewContentRTFD(*changelog, QStringLiteral("Rich Text"), *templ);
    EXPECT_EQ(templ->previewContentRTFD().text(), QStringLiteral("DE MyApp"));
    EXPECT_EQ(changelog->previewContentRTFD(), templ->previewContentRTFD());
    EXPECT_EQ(log.texts(QStringLiteral("Previews"), LogLevel::Debug),
              (QStringList{QStringLiteral("updatePreviewContent Rich Text"), QStringLiteral("ready updatePreviewContentRTFD ")}));
}

struct RichLanguageCase {
    const char *name;
    const char *previewLanguage;
    const char *askedLanguage;
    const char *expected;
};

class PreviewGeneratorRichLanguage : public ::testing::TestWithParam<RichLanguageCase>
{
};

// The rich-text editor asks for the language of the text it edits; the
// preview shows that text filled with that language's data, whatever the
// preview language is.
TEST_P(PreviewGeneratorRichLanguage, FillsTheLanguageAskedFor)
{
    const RichLanguageCase &c = GetParam();
    ChangelogPtr changelog = bilingualDocument();
    changelog->config()->setCurrentLanguageLocale(QString::fromUtf8(c.previewLanguage));
    const QString tags = QStringLiteral("{{#releases}}{{#changes}}{{content}}{{/changes}}{{/releases}}");
    TemplatePtr templ = addRichTemplate(*changelog, QStringLiteral("BASE ") + tags,
                                        {{QStringLiteral("de"), QStringLiteral("DE ") + tags}});
    test::LogCapture log;
    PreviewGenerator::updatePreviewContentRTFD(*changelog, QStringLiteral("Rich Text"), *templ,
                                               QString::fromUtf8(c.askedLanguage));
    EXPECT_EQ(templ->previewContentRTFD().text(), QString::fromUtf8(c.expected));
    EXPECT_EQ(changelog->previewContentRTFD(), templ->previewContentRTFD());
    EXPECT_EQ(log.texts(QStringLiteral("Previews"), LogLevel::Debug).value(1), QStringLiteral("ready updatePreviewContent"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PreviewGeneratorRichLanguage,
    ::testing::Values(RichLanguageCase{"OwnTextWhilePreviewIsGerman", "de", "default", "BASE Hello"},
                      RichLanguageCase{"BaseLanguageWhilePreviewIsGerman", "de", "en", "BASE Hello"},
                      RichLanguageCase{"GermanWhilePreviewIsGerman", "de", "de", "DE Hallo"},
                      RichLanguageCase{"GermanWhilePreviewIsEnglish", "en", "de", "DE Hallo"},
                      RichLanguageCase{"LanguageWithoutTranslation", "en", "fr", "BASE Hello"}),
    [](const ::testing::TestParamInfo<RichLanguageCase> &caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
} // namespace tq
