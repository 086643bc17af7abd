#include "PreviewGenerator.h"

#include "TemplateBuilder.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Template.h"
#include "platform/Logger.h"

namespace tq {

namespace {

const QString kDefaultTextLanguage = QStringLiteral("default");

} // namespace

QString PreviewGenerator::chooseText(const Template &templ, const QString &language, const QString &baseLanguage)
{
    if (language == baseLanguage)
        return templ.content();
    if (const LocalizationPtr record = firstWithLocale(templ.translations(), language))
        return record->translation();
    return templ.content();
}

AttributedString PreviewGenerator::chooseRichText(const Template &templ, const QString &language,
                                                  const QString &baseLanguage)
{
    if (language == baseLanguage)
        return templ.contentRTFD();
    if (const LocalizationPtr record = firstWithLocale(templ.translations(), language))
        return record->translationRTFD();
    return templ.contentRTFD();
}

void PreviewGenerator::updatePreviewContent(Changelog &changelog, const QString &name, Template &templ)
{
    const ConfigPtr config = changelog.config();
    const QString language = config->currentLanguageLocale();
    const QString baseLanguage = config->defaultLangLocale();
    Logger::previews().debug([&] {
        return QStringLiteral("updatePreviewContent ") + name + QStringLiteral(" currentLanguageLocale ") + language
            + QStringLiteral(" defaultLangLocale ") + baseLanguage;
    });

    const QString text = chooseText(templ, language, baseLanguage);
    const QString filled = TemplateBuilder::fillTemplate(text, language, changelog, kReleaseLimit, templ.type());
    changelog.setPreviewContent(filled);
    templ.setPreviewContent(filled);

    if (language == baseLanguage)
        Logger::previews().debug(QStringLiteral("ready Task updatePreviewContent"));
    else
        Logger::previews().debug(QStringLiteral("ready Task updatePreviewContent lang: ") + language);
}

void PreviewGenerator::updatePreviewContentRTFD(Changelog &changelog, const QString &name, Template &templ)
{
    const ConfigPtr config = changelog.config();
    const QString language = config->currentLanguageLocale();
    Logger::previews().debug(QStringLiteral("updatePreviewContent ") + name);

    const AttributedString text = chooseRichText(templ, language, config->defaultLangLocale());
    const AttributedString filled = TemplateBuilder::fillTemplateRTFD(text, language, changelog, kReleaseLimit);
    changelog.setPreviewContentRTFD(filled);
    templ.setPreviewContentRTFD(filled);

    Logger::previews().debug(QStringLiteral("ready updatePreviewContentRTFD "));
}

void PreviewGenerator::updatePreviewContentRTFD(Changelog &changelog, const QString &name, Template &templ,
                                                const QString &language)
{
    const ConfigPtr config = changelog.config();
    Logger::previews().debug(QStringLiteral("updatePreviewContent ") + name);

    // The template's own text is written in the base language.
    const QString baseLanguage = config->defaultLangLocale();
    const QString fillLanguage = language == kDefaultTextLanguage ? baseLanguage : language;
    const AttributedString text = chooseRichText(templ, fillLanguage, baseLanguage);
    const AttributedString filled = TemplateBuilder::fillTemplateRTFD(text, fillLanguage, changelog, kReleaseLimit);
    changelog.setPreviewContentRTFD(filled);
    templ.setPreviewContentRTFD(filled);

    Logger::previews().debug(QStringLiteral("ready updatePreviewContent"));
}

} // namespace tq
