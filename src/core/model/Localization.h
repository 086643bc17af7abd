#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"
#include "Revision.h"
#include "richtext/AttributedString.h"

#include <QJsonObject>
#include <QUuid>

namespace tq {

// One translation of one text into one language. Observable fields: trash,
// translation, translationRTFD. No value equality: the same record is the
// same object.
class Localization
{
public:
    // New id, "en", empty texts, not in the trash.
    Localization();
    Localization(const QString &locale, const QString &translation);
    Localization(const QString &locale, const AttributedString &translationRTFD);
    Localization(const QUuid &id, bool trash, const QString &locale, const QString &translation,
                 const AttributedString &translationRTFD);
    Localization(const Localization &) = delete;
    Localization &operator=(const Localization &) = delete;

    static LocalizationPtr create(const QString &locale, const QString &translation)
    {
        return std::make_shared<Localization>(locale, translation);
    }
    static LocalizationPtr create(const QString &locale, const AttributedString &translationRTFD)
    {
        return std::make_shared<Localization>(locale, translationRTFD);
    }

    QUuid id() const { return m_id; }
    bool trash() const { return m_trash; }
    void setTrash(bool value);
    // The language code, such as "en" or "de".
    const QString &locale() const { return m_locale; }
    void setLocale(const QString &value)
    {
        m_locale = value;
        m_revision.touch();
    }
    const QString &translation() const { return m_translation; }
    void setTranslation(const QString &value);
    const AttributedString &translationRTFD() const { return m_translationRTFD; }
    void setTranslationRTFD(const AttributedString &value);
    // Transient editing state; not archived.
    bool editing() const { return m_editing; }
    void setEditing(bool value) { m_editing = value; }

    // JSON form: "id", "trash", "locale", "translation".
    QJsonObject toJson() const;

    // Changes with every edit of an archived field (see Revision).
    quint64 revision() const { return m_revision.value(); }

    ChangeSignal objectWillChange;

private:
    QUuid m_id;
    bool m_trash = false;
    QString m_locale = QStringLiteral("en");
    QString m_translation;
    AttributedString m_translationRTFD;
    bool m_editing = false;
    Revision m_revision;
};

// The translation rule shared by every owner of a translation list.

// The first record whose locale equals `locale` exactly, whatever its trash
// flag; null when there is none.
LocalizationPtr firstWithLocale(const LocalizationList &list, const QString &locale);

// The text of the first record with `locale` (also an empty one, also one in
// the trash), else `baseText`.
QString lookupTranslation(const LocalizationList &list, const QString &locale, const QString &baseText);

// True when the list holds a record for `locale`, in the trash or not.
bool hasTranslation(const LocalizationList &list, const QString &locale);

// The list sorted stably by the display names of the records' codes in the
// user's current locale, in plain code-point order of the canonically
// composed names; a code without a display name sorts as the empty text.
LocalizationList sortedByDisplayName(const LocalizationList &list);

// Sets `translate` on the entry for `locale`, when the table holds one.
void markLanguageInUse(const LanguageMap &languages, const QString &locale);

} // namespace tq
