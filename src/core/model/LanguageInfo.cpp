/*
 * Constructors and JSON export for one language-table entry. The constructors that take no id keep
 * the member initialiser, so each such entry gets a freshly generated id.
 */
#include "LanguageInfo.h"

namespace tq {

LanguageInfo::LanguageInfo(const QString &locale, const QString &language, bool translate)
    : m_locale(locale), m_language(language), m_translate(translate)
{
}

LanguageInfo::LanguageInfo(const QUuid &id, const QString &locale, const QString &language, bool translate)
    : m_id(id), m_locale(locale), m_language(language), m_translate(translate)
{
}

QJsonObject LanguageInfo::toJson() const
{
    QJsonObject o;
    // Braces are dropped and the hex digits upper-cased, the same id text that
    // Localization::toJson writes.
    o.insert(QStringLiteral("id"), m_id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("locale"), m_locale);
    o.insert(QStringLiteral("language"), m_language);
    o.insert(QStringLiteral("translate"), m_translate);
    return o;
}

} // namespace tq
