#include "LanguageChoices.h"

#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/Languages.h"
#include "model/Localization.h"

#include <algorithm>

namespace tq {

namespace {

// The languages in their English names' order, only those `keep` accepts.
// Each name is composed once, not at every comparison: the choosers ask for
// this order each time the document changes, one chooser per row.
template<typename Keep>
QList<LanguageInfoPtr> sortedWhere(const Config &config, Keep keep)
{
    struct Keyed
    {
        QList<uint> key;
        LanguageInfoPtr info;
    };
    QList<Keyed> keyed;
    for (const LanguageInfoPtr &info : config.languages()) {
        if (info && keep(*info))
            keyed.append({info->language().normalized(QString::NormalizationForm_C).toUcs4(), info});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end());
    });
    QList<LanguageInfoPtr> languages;
    languages.reserve(keyed.size());
    for (const Keyed &entry : keyed)
        languages.append(entry.info);
    return languages;
}

} // namespace

QList<LanguageInfoPtr> LanguageChoices::sortedLanguages(const Config &config)
{
    return sortedWhere(config, [](const LanguageInfo &) { return true; });
}

QList<LanguageInfoPtr> LanguageChoices::languagesInUse(const Config &config)
{
    // Filtered before sorting: the sort is stable, so the order is the same.
    return sortedWhere(config, [](const LanguageInfo &info) { return info.translate(); });
}

QString LanguageChoices::offeredLanguage(const Config &config, const LocalizationList &translations)
{
    const QString defaultLanguage = config.defaultLangLocale();
    for (const LanguageInfoPtr &info : languagesInUse(config)) {
        if (info->locale() != defaultLanguage && !hasTranslation(translations, info->locale()))
            return info->locale();
    }
    return defaultLanguage;
}

bool LanguageChoices::isChoosable(const Config &config, const LocalizationList &translations, const QString &code)
{
    return config.languages().contains(code) && code != config.defaultLangLocale()
           && !hasTranslation(translations, code);
}

QList<LanguageChoices::Entry> LanguageChoices::menuEntries(const Config &config, const LocalizationList &translations,
                                                          const QLocale &displayLocale)
{
    const auto entryFor = [&](const LanguageInfoPtr &info) {
        Entry entry;
        entry.code = info->locale();
        entry.displayName = languageDisplayName(entry.code, displayLocale);
        const LocalizationPtr held = firstWithLocale(translations, entry.code);
        entry.inTrash = held && held->trash();
        entry.enabled = !held && entry.code != config.defaultLangLocale();
        return entry;
    };
    QList<Entry> entries;
    for (const LanguageInfoPtr &info : languagesInUse(config))
        entries.append(entryFor(info));
    for (const LanguageInfoPtr &info : sortedLanguages(config))
        entries.append(entryFor(info));
    return entries;
}

} // namespace tq
