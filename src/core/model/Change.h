#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"
#include "Revision.h"
#include "TypeEnum.h"

#include <QJsonObject>
#include <QUuid>

namespace tq {

// One entry of a release. Every field but id is observable. tags() and
// category() are the very objects of the configuration's lists.
class Change
{
public:
    // New id, feature, visible, empty texts, no tags, no category, selected.
    Change() = default;
    Change(TypeEnum type, const QString &content, const QString &commit = QString(),
           const LocalizationList &translations = {}, const QList<TagPtr> &tags = {},
           const CategoryPtr &category = nullptr);
    Change(const QUuid &id, bool trash, TypeEnum type, const QString &content, const QString &commit,
           bool visible, const LocalizationList &translations, const QList<TagPtr> &tags,
           const CategoryPtr &category);
    Change(const Change &) = delete;
    Change &operator=(const Change &) = delete;

    static ChangePtr create(TypeEnum type, const QString &content, const QString &commit = QString(),
                            const LocalizationList &translations = {}, const QList<TagPtr> &tags = {},
                            const CategoryPtr &category = nullptr)
    {
        return std::make_shared<Change>(type, content, commit, translations, tags, category);
    }

    QUuid id() const { return m_id; }
    TypeEnum type() const { return m_type; }
    void setType(TypeEnum value);
    bool visible() const { return m_visible; }
    void setVisible(bool value);
    const QString &content() const { return m_content; }
    void setContent(const QString &value);
    // Identifier of the commit the change was imported from; empty otherwise.
    const QString &commit() const { return m_commit; }
    void setCommit(const QString &value);
    const QList<TagPtr> &tags() const { return m_tags; }
    // Also resets isHoverTagList to one false per tag.
    void setTags(const QList<TagPtr> &value);
    const CategoryPtr &category() const { return m_category; }
    void setCategory(const CategoryPtr &value);
    bool trash() const { return m_trash; }
    void setTrash(bool value);
    // One hover flag per tag, at the same position; not archived.
    const QList<bool> &isHoverTagList() const { return m_isHoverTagList; }
    void setIsHoverTagList(const QList<bool> &value);
    const LocalizationList &translations() const { return m_translations; }
    void setTranslations(const LocalizationList &value);
    // Chosen for converting unreleased changes into a release; not archived.
    bool selected() const { return m_selected; }
    void setSelected(bool value);

    // Appends the tag (and a false hover flag) unless a tag with its id is
    // there already.
    void addTag(const TagPtr &tag);
    // Adds a translation of the text (the shared rule).
    void addTranslation(const QString &locale, const Changelog &changelog);
    // The text in `locale`, else content().
    QString content(const QString &locale) const;

    // JSON form: every key but "translations".
    QJsonObject toJson() const;

    // Changes with every edit of an archived field (see Revision).
    quint64 revision() const { return m_revision.value(); }

    ChangeSignal objectWillChange;

private:
    QUuid m_id = QUuid::createUuid();
    // What a snapshot checks of every change, kept together.
    Revision m_revision;
    TypeEnum m_type = TypeEnum::Feature;
    bool m_visible = true;
    bool m_trash = false;
    bool m_selected = true;
    QList<TagPtr> m_tags;
    CategoryPtr m_category;
    LocalizationList m_translations;
    QString m_content;
    QString m_commit;
    QList<bool> m_isHoverTagList;
};

} // namespace tq
