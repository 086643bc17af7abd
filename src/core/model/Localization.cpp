/*
 * Implements the Localization record and the helpers that every translation owner shares to find,
 * test and sort translations. Each observed setter sends objectWillChange, then touches the
 * revision, then stores the value, so the signal goes out while the old value is still in place.
 * Lookups scan the list in order and take the first record whose locale matches exactly, whatever
 * its trash flag. Sorting builds each display-name key once and then sorts stably on those keys.
 */
#include "Localization.h"

#include "LanguageInfo.h"
#include "Languages.h"

#include <algorithm>

namespace tq {

Localization::Localization() : m_id(QUuid::createUuid()) {}

Localization::Localization(const QString &locale, const QString &translation)
    : m_id(QUuid::createUuid()), m_locale(locale), m_translation(translation)
{
}

Localization::Localization(const QString &locale, const AttributedString &translationRTFD)
    : m_id(QUuid::createUuid()), m_locale(locale), m_translationRTFD(translationRTFD)
{
}

Localization::Localization(const QUuid &id, bool trash, const QString &locale, const QString &translation,
                           const AttributedString &translationRTFD)
    : m_id(id), m_trash(trash), m_locale(locale), m_translation(translation), m_translationRTFD(translationRTFD)
{
}

void Localization::setTrash(bool value)
{
    // The signal is sent before the value is assigned, so anything reacting to it still sees the
    // old state.
    objectWillChange.send();
    m_revision.touch();
    m_trash = value;
}

void Localization::setTranslation(const QString &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_translation = value;
}

void Localization::setTranslationRTFD(const AttributedString &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_translationRTFD = value;
}

QJsonObject Localization::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("trash"), m_trash);
    o.insert(QStringLiteral("locale"), m_locale);
    o.insert(QStringLiteral("translation"), m_translation);
    // translationRTFD is left out of the JSON form. Only the keyed archive writes it.
    return o;
}

namespace {
// The first record in the language, looked at in place: fillings ask for
// every text they show, and sharing the record each time costs more than
// finding it.
const LocalizationPtr *findWithLocale(const LocalizationList &list, const QString &locale)
{
    // Null entries are skipped. The returned pointer points into `list` and stays valid only while
    // that list is not modified.
    for (const auto &record : list) {
        if (record && record->locale() == locale)
            return &record;
    }
    return nullptr;
}
} // namespace

LocalizationPtr firstWithLocale(const LocalizationList &list, const QString &locale)
{
    const LocalizationPtr *record = findWithLocale(list, locale);
    // Returns a copy of the shared pointer, so the caller holds its own reference.
    return record ? *record : nullptr;
}

QString lookupTranslation(const LocalizationList &list, const QString &locale, const QString &baseText)
{
    const LocalizationPtr *record = findWithLocale(list, locale);
    // A record that is found wins even when its text is empty or it is in the trash, so an empty
    // translation hides baseText.
    return record ? (*record)->translation() : baseText;
}

bool hasTranslation(const LocalizationList &list, const QString &locale)
{
    return firstWithLocale(list, locale) != nullptr;
}

LocalizationList sortedByDisplayName(const LocalizationList &list)
{
    // The user's locale is taken once; every key is computed once.
    const QLocale userLocale;
    // Each key is paired with its record so that display names are not recomputed inside the
    // comparator.
    QList<std::pair<QString, LocalizationPtr>> keyed;
    keyed.reserve(list.size());
    for (const auto &record : list) {
        // A null record and a code without a name both get the empty key and sort first. For
        // example, with English as the user's locale, records de, en, zz sort as zz, en, de ("",
        // "English", "German").
        const QString name = record ? languageDisplayName(record->locale(), userLocale).value_or(QString())
                                    : QString();
        keyed.append({name.normalized(QString::NormalizationForm_C), record});
    }
    // The stable sort keeps equal keys, such as two records for the same locale, in their original
    // order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return plainTextLess(a.first, b.first); });
    LocalizationList sorted;
    sorted.reserve(keyed.size());
    for (auto &entry : keyed)
        sorted.append(entry.second);
    return sorted;
}

void markLanguageInUse(const LanguageMap &languages, const QString &locale)
{
    const auto it = languages.constFind(locale);
    // When the code is missing or the entry is null, nothing happens. This only ever sets the flag
    // and never clears it.
    if (it != languages.constEnd() && *it)
        (*it)->setTranslate(true);
}

} // namespace tq
