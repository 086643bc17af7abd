#pragma once

#include "ModelTypes.h"

#include <QJsonObject>
#include <QUuid>

namespace tq {

// One language of the configuration's language table. Plain fields only.
class LanguageInfo
{
public:
    LanguageInfo() = default; // new id, empty code and name, not in use
    LanguageInfo(const QString &locale, const QString &language, bool translate);
    LanguageInfo(const QUuid &id, const QString &locale, const QString &language, bool translate);
    LanguageInfo(const LanguageInfo &) = delete;
    LanguageInfo &operator=(const LanguageInfo &) = delete;

    QUuid id() const { return m_id; }
    // The language code; also the entry's key in Config::languages().
    QString locale() const { return m_locale; }
    void setLocale(const QString &value) { m_locale = value; }
    // The English name of the language.
    QString language() const { return m_language; }
    void setLanguage(const QString &value) { m_language = value; }
    // The language is in use in the document.
    bool translate() const { return m_translate; }
    void setTranslate(bool value) { m_translate = value; }

    // JSON form: "id", "locale", "language", "translate".
    QJsonObject toJson() const;

private:
    QUuid m_id = QUuid::createUuid();
    QString m_locale;
    QString m_language;
    bool m_translate = false;
};

} // namespace tq
