#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"
#include "Revision.h"

#include <QJsonObject>
#include <QUuid>

namespace tq {

// One entry of the tag vocabulary (Config::tagList()). Changes refer to the
// very objects of that list. Observable fields: trash, title, translations.
// The trash flag is archived under "trash" (missing: false).
class Tag
{
public:
    Tag() = default; // new id, empty title
    Tag(const QString &title, const LocalizationList &translations = {});
    Tag(const QUuid &id, bool trash, const QString &title, const LocalizationList &translations);
    Tag(const Tag &) = delete;
    Tag &operator=(const Tag &) = delete;

    static TagPtr create(const QString &title, const LocalizationList &translations = {})
    {
        return std::make_shared<Tag>(title, translations);
    }

    QUuid id() const { return m_id; }
    bool trash() const { return m_trash; }
    void setTrash(bool value);
    const QString &title() const { return m_title; }
    void setTitle(const QString &value);
    const LocalizationList &translations() const { return m_translations; }
    void setTranslations(const LocalizationList &value);

    // Adds a translation of the title for `locale` (the shared rule): nothing
    // when a record for it exists; marks the language in use in the
    // changelog's configuration.
    void addTranslation(const QString &locale, const Changelog &changelog);

    // JSON form: "id", "trash", "title".
    QJsonObject toJson() const;

    // Changes with every edit of an archived field (see Revision).
    quint64 revision() const { return m_revision.value(); }

    ChangeSignal objectWillChange;

private:
    QUuid m_id = QUuid::createUuid();
    bool m_trash = false;
    QString m_title;
    LocalizationList m_translations;
    Revision m_revision;
};

} // namespace tq
