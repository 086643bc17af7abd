/*
 * Implements the category setters, title translation and JSON export. Every setter sends
 * objectWillChange, bumps the revision and only then stores the value, so observers run while the
 * old value is still in place.
 */
#include "Category.h"

#include "Changelog.h"
#include "Config.h"
#include "TranslationRule.h"

#include <QJsonArray>

namespace tq {

Category::Category(const QString &title, const LocalizationList &translations)
    : m_title(title), m_translations(translations)
{
}

Category::Category(const QUuid &id, bool trash, const QString &title, const LocalizationList &translations)
    : m_id(id), m_trash(trash), m_title(title), m_translations(translations)
{
}

void Category::setTrash(bool value)
{
    objectWillChange.send();
    m_revision.touch();
    m_trash = value;
}

void Category::setTitle(const QString &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_title = value;
}

void Category::setTranslations(const LocalizationList &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_translations = value;
}

void Category::addTranslation(const QString &locale, const Changelog &changelog)
{
    // The new record starts from the current title. When listWithTranslation gives no list,
    // setTranslations is not called, so no signal is sent and the revision stays as it was.
    if (auto list = listWithTranslation(m_translations, Localization::create(locale, m_title),
                                        changelog.config()->languages()))
        setTranslations(*list);
}

QString Category::title(const QString &locale) const { return lookupTranslation(m_translations, locale, m_title); }

QJsonObject Category::toJson() const
{
    QJsonObject o;
    // The id is written upper-case without braces, and each translation record writes its own
    // JSON.
    o.insert(QStringLiteral("id"), m_id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("trash"), m_trash);
    o.insert(QStringLiteral("title"), m_title);
    QJsonArray translations;
    for (const auto &record : m_translations)
        translations.append(record->toJson());
    o.insert(QStringLiteral("translations"), translations);
    return o;
}

} // namespace tq
