/*
 * Implements the change setters, tag handling, translation lookup and JSON export. Archived fields
 * go through objectWillChange, then a revision touch, then the store. The hover flags and the
 * selection skip the touch because they are not archived. The hover list is rebuilt whenever the
 * tags are replaced, which keeps one flag per tag.
 */
#include "Change.h"

#include "Category.h"
#include "Changelog.h"
#include "Config.h"
#include "Tag.h"
#include "TranslationRule.h"

#include <QJsonArray>

namespace tq {

namespace {
// Gives one false flag per tag, at matching positions: three tags give three false flags.
QList<bool> hoverFlagsFor(const QList<TagPtr> &tags) { return QList<bool>(tags.size(), false); }
} // namespace

Change::Change(TypeEnum type, const QString &content, const QString &commit, const LocalizationList &translations,
               const QList<TagPtr> &tags, const CategoryPtr &category)
    : m_type(type), m_tags(tags), m_category(category), m_translations(translations), m_content(content),
      m_commit(commit), m_isHoverTagList(hoverFlagsFor(tags))
{
}

Change::Change(const QUuid &id, bool trash, TypeEnum type, const QString &content, const QString &commit,
               bool visible, const LocalizationList &translations, const QList<TagPtr> &tags,
               const CategoryPtr &category)
    : m_id(id), m_type(type), m_visible(visible), m_trash(trash), m_tags(tags), m_category(category),
      m_translations(translations), m_content(content), m_commit(commit), m_isHoverTagList(hoverFlagsFor(tags))
{
}

void Change::setType(TypeEnum value)
{
    objectWillChange.send();
    m_revision.touch();
    m_type = value;
}

void Change::setVisible(bool value)
{
    objectWillChange.send();
    m_revision.touch();
    m_visible = value;
}

void Change::setContent(const QString &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_content = value;
}

void Change::setCommit(const QString &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_commit = value;
}

void Change::setTags(const QList<TagPtr> &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_tags = value;
    m_isHoverTagList = hoverFlagsFor(value);
}

void Change::setCategory(const CategoryPtr &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_category = value;
}

void Change::setTrash(bool value)
{
    objectWillChange.send();
    m_revision.touch();
    m_trash = value;
}

// No revision touch here, because hover flags are not archived; the list is stored as given.
void Change::setIsHoverTagList(const QList<bool> &value)
{
    objectWillChange.send();
    m_isHoverTagList = value;
}

void Change::setTranslations(const LocalizationList &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_translations = value;
}

void Change::setSelected(bool value)
{
    objectWillChange.send();
    m_selected = value;
}

void Change::addTag(const TagPtr &tag)
{
    // A null tag is ignored. Duplicates are found by id, not by pointer, so a distinct object with
    // the same id is not appended. Null entries already in the list are skipped in the comparison.
    if (!tag)
        return;
    for (const auto &existing : std::as_const(m_tags)) {
        if (existing && existing->id() == tag->id())
            return;
    }
    objectWillChange.send();
    m_revision.touch();
    // The hover flag is appended right after the tag, so both lists keep the same length.
    m_tags.append(tag);
    objectWillChange.send();
    m_isHoverTagList.append(false);
}

void Change::addTranslation(const QString &locale, const Changelog &changelog)
{
    // The new record starts from the current content. setTranslations runs only when
    // listWithTranslation gives a list; otherwise nothing is sent and the revision is not touched.
    if (auto list = listWithTranslation(m_translations, Localization::create(locale, m_content),
                                        changelog.config()->languages()))
        setTranslations(*list);
}

QString Change::content(const QString &locale) const { return lookupTranslation(m_translations, locale, m_content); }

QJsonObject Change::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), m_id.toString(QUuid::WithoutBraces).toUpper());
    o.insert(QStringLiteral("trash"), m_trash);
    o.insert(QStringLiteral("type"), m_type.rawValue());
    o.insert(QStringLiteral("content"), m_content);
    o.insert(QStringLiteral("commit"), m_commit);
    o.insert(QStringLiteral("visible"), m_visible);
    QJsonArray tags;
    for (const auto &tag : m_tags)
        tags.append(tag->toJson());
    o.insert(QStringLiteral("tags"), tags);
    // A change without a category writes JSON null. The tags and the category are written in full
    // through their own toJson rather than by id.
    o.insert(QStringLiteral("category"), m_category ? QJsonValue(m_category->toJson()) : QJsonValue());
    return o;
}

} // namespace tq
