#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"
#include "Revision.h"

#include <QDateTime>
#include <QUuid>

namespace tq {

// One release of the product. Observable: trash, content, changes,
// isHeadOfReleases, unreleased, version, releaseDate. Plain: translations,
// visible, unpublished.
class Release
{
public:
    // New id, version 0.0.0 (beta number 1), released now, visible,
    // unpublished, not unreleased, not head.
    Release();
    Release(const QUuid &id, bool trash, const QString &content, const LocalizationList &translations,
            const QList<ChangePtr> &changes, const VersionPtr &version, const QDateTime &releaseDate,
            bool visible, bool unpublished, bool unreleased);
    Release(const Release &) = delete;
    Release &operator=(const Release &) = delete;

    static ReleasePtr create() { return std::make_shared<Release>(); }

    QUuid id() const { return m_id; }
    bool trash() const { return m_trash; }
    void setTrash(bool value);
    // The description in the base language.
    const QString &content() const { return m_content; }
    void setContent(const QString &value);
    const LocalizationList &translations() const { return m_translations; }
    void setTranslations(const LocalizationList &value)
    {
        m_translations = value;
        m_revision.touch();
    }
    const QList<ChangePtr> &changes() const { return m_changes; }
    void setChanges(const QList<ChangePtr> &value);
    void appendChange(const ChangePtr &change);
    // The release added last; not archived.
    bool isHeadOfReleases() const { return m_isHeadOfReleases; }
    void setIsHeadOfReleases(bool value);
    // The release that collects the changes not yet released.
    bool unreleased() const { return m_unreleased; }
    void setUnreleased(bool value);
    // Never null. Assigning sends the signal, even for the same object.
    const VersionPtr &version() const { return m_version; }
    void setVersion(const VersionPtr &value);
    QDateTime releaseDate() const { return m_releaseDate; }
    void setReleaseDate(const QDateTime &value);
    bool visible() const { return m_visible; }
    void setVisible(bool value)
    {
        m_visible = value;
        m_revision.touch();
    }
    bool unpublished() const { return m_unpublished; }
    void setUnpublished(bool value)
    {
        m_unpublished = value;
        m_revision.touch();
    }

    // The version's text (Version::text()).
    QString versionString() const;
    // Adds a translation of the description (the shared rule).
    void addTranslation(const QString &locale, const Changelog &changelog);
    // The description in `locale`, else content().
    QString content(const QString &locale) const;
    // A new release with a new id sharing the very same changes, translations
    // and version object; not head.
    ReleasePtr copy() const;

    // Changes with every edit of an archived field (see Revision).
    quint64 revision() const { return m_revision.value(); }

    ChangeSignal objectWillChange;

private:
    QUuid m_id;
    bool m_trash = false;
    QString m_content;
    LocalizationList m_translations;
    QList<ChangePtr> m_changes;
    bool m_isHeadOfReleases = false;
    bool m_unreleased = false;
    VersionPtr m_version;
    QDateTime m_releaseDate;
    bool m_visible = true;
    bool m_unpublished = true;
    Revision m_revision;
};

// Sorts newest first by version (an unreleased release counts as 0.0.0 with
// beta number 1), stably.
void sortReleasesNewestFirst(QList<ReleasePtr> &releases);
// A copy of the version of the newest release; a new 0.0.0 when there is none.
VersionPtr lastVersion(const Changelog &changelog);

} // namespace tq
