/*
 * Tag edits send objectWillChange, touch the revision and then store the value. addTranslation
 * goes through setTranslations, so adding a translation is observable.
 */
#include "Tag.h"

#include "Changelog.h"
#include "Config.h"
#include "TranslationRule.h"

namespace tq {

// The id comes from the member initialiser, a new uuid, and trash starts false.
Tag::Tag(const QString &title, const LocalizationList &translations) : m_title(title), m_translations(translations) {}

Tag::Tag(const QUuid &id, bool trash, const QString &title, const LocalizationList &translations)
    : m_id(id), m_trash(trash), m_title(title), m_translations(translations)
{
}

void Tag::setTrash(bool value)
{
    objectWillChange.send();
    m_revision.touch();
    m_trash = value;
}

void Tag::setTitle(const QString &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_title = value;
}

void Tag::setTranslations(const LocalizationList &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_translations = value;
}

// The new record carries the current title as its text; when listWithTranslation returns none,
// nothing changes and no signal is sent.
void Tag::addTranslation(const QString &locale, const Changelog &changelog)
{
    if (auto list = listWithTranslation(m_translations, Localization::create(locale, m_title),
                                        changelog.config()->languages()))
        setTranslations(*list);
}

// Translations are left out of the JSON form; the id is upper case without braces.
QJsonObject Tag::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("trash"), m_trash);
    o.insert(QStringLiteral("title"), m_title);
    return o;
}

} // namespace tq
