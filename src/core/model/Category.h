#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"
#include "Revision.h"

#include <QJsonObject>
#include <QUuid>

namespace tq {

// One entry of the category vocabulary (Config::categoryList()). Changes
// refer to the very objects of that list. Observable fields: trash, title,
// translations.
class Category
{
public:
    Category() = default; // new id, empty title
    Category(const QString &title, const LocalizationList &translations = {});
    Category(const QUuid &id, bool trash, const QString &title, const LocalizationList &translations);
    Category(const Category &) = delete;
    Category &operator=(const Category &) = delete;

    static CategoryPtr create(const QString &title, const LocalizationList &translations = {})
    {
        return std::make_shared<Category>(title, translations);
    }

    QUuid id() const { return m_id; }
    bool trash() const { return m_trash; }
    void setTrash(bool value);
    const QString &title() const { return m_title; }
    void setTitle(const QString &value);
    const LocalizationList &translations() const { return m_translations; }
    void setTranslations(const LocalizationList &value);

    // Adds a translation of the title (the shared rule).
    void addTranslation(const QString &locale, const Changelog &changelog);
    // The title in `locale`: the first record for it (also an empty or trashed
    // one), else the title.
    QString title(const QString &locale) const;

    // JSON form: "id", "trash", "title", "translations".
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
