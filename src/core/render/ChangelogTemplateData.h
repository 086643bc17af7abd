#pragma once

#include "model/ModelTypes.h"
#include "mustache/MustacheData.h"
#include "platform/LocalCalendar.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>

namespace tq {

// The Mustache data of a changelog (see TemplateBuilder for its keys),
// answered straight from the model while a template renders: no tree is
// built, so a filling costs what the template reads and nothing more. The
// changelog must stay unchanged while the data lives. The data keeps
// nothing of what it was asked, so several threads may read it at once.
class ChangelogTemplateData final : public MustacheData
{
public:
    // The texts of the top-level keys and the language of everything else.
    struct Texts {
        QString lang;
        QString appName;
        QString title;
        QString subtitle;
    };

    // With `editorPreview`, the group keys hold true or false instead of
    // {type: name} or false, and releases have no date.
    ChangelogTemplateData(const Changelog &changelog, Texts texts, qint64 maxReleases, bool editorPreview);

    Node root() const override;
    int keyId(QStringView key) const override;
    bool find(Node map, int keyId, QStringView key, Node *found) const override;
    Shape shape(Node node) const override;
    MustacheValue value(Node node) const override;
    bool next(Node list, qsizetype &position, Node *item) const override;

private:
    // Whether a shown change of the release has each type, by raw value.
    static quint16 shownTypes(const Release &release);

    const Texts m_texts;
    const bool m_editorPreview;
    const LocalCalendar m_calendar;
    std::array<QString, 10> m_typeNames;
    QList<ReleasePtr> m_released;
    const Release *m_unreleased = nullptr;
    bool m_hasUnreleasedKey = true;
    // The titles of the configuration's tags and categories, by object.
    QHash<const void *, QString> m_sharedTitles;
};

} // namespace tq
