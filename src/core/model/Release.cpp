/*
 * Implements a release's edits and the helpers that order releases by version. Each setter of an
 * archived field sends objectWillChange, then touches the revision, then stores the value.
 * setIsHeadOfReleases sends the signal but leaves the revision alone, because the head flag is not
 * archived. sortReleasesNewestFirst ranks every unreleased release by a default Version, and
 * lastVersion uses that order to copy the newest release's version.
 */
#include "Release.h"

#include "Change.h"
#include "Changelog.h"
#include "Config.h"
#include "TranslationRule.h"
#include "Version.h"

#include <algorithm>

namespace tq {

Release::Release()
    : m_id(QUuid::createUuid()), m_version(Version::create()), m_releaseDate(QDateTime::currentDateTimeUtc())
{
}

// A null version is replaced by a new default one, which keeps version() non-null from
// construction on.
Release::Release(const QUuid &id, bool trash, const QString &content, const LocalizationList &translations,
                 const QList<ChangePtr> &changes, const VersionPtr &version, const QDateTime &releaseDate,
                 bool visible, bool unpublished, bool unreleased)
    : m_id(id), m_trash(trash), m_content(content), m_translations(translations), m_changes(changes),
      m_unreleased(unreleased), m_version(version ? version : Version::create()), m_releaseDate(releaseDate),
      m_visible(visible), m_unpublished(unpublished)
{
}

void Release::setTrash(bool value)
{
    objectWillChange.send();
    m_revision.touch();
    m_trash = value;
}

void Release::setContent(const QString &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_content = value;
}

void Release::setChanges(const QList<ChangePtr> &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_changes = value;
}

void Release::appendChange(const ChangePtr &change)
{
    objectWillChange.send();
    m_revision.touch();
    m_changes.append(change);
}

// No revision touch: the head flag is not archived, so toggling it must not make the release look
// edited.
void Release::setIsHeadOfReleases(bool value)
{
    objectWillChange.send();
    m_isHeadOfReleases = value;
}

void Release::setUnreleased(bool value)
{
    objectWillChange.send();
    m_revision.touch();
    m_unreleased = value;
}

void Release::setVersion(const VersionPtr &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_version = value ? value : Version::create();
}

void Release::setReleaseDate(const QDateTime &value)
{
    objectWillChange.send();
    m_revision.touch();
    m_releaseDate = value;
}

QString Release::versionString() const
{
    return m_version->text();
}

// The new record starts with the base-language content as its text. The list is stored directly
// and no objectWillChange is sent, unlike Tag::addTranslation; when listWithTranslation returns
// none, the list and the revision stay as they were.
void Release::addTranslation(const QString &locale, const Changelog &changelog)
{
    if (auto list = listWithTranslation(m_translations, Localization::create(locale, m_content),
                                        changelog.config()->languages())) {
        m_translations = *list;
        m_revision.touch();
    }
}

QString Release::content(const QString &locale) const
{
    return lookupTranslation(m_translations, locale, m_content);
}

// The copy shares the version pointer, so editing that Version object shows in both releases;
// lastVersion copies the version instead.
ReleasePtr Release::copy() const
{
    return std::make_shared<Release>(QUuid::createUuid(), m_trash, m_content, m_translations, m_changes, m_version,
                                     m_releaseDate, m_visible, m_unpublished, m_unreleased);
}

void sortReleasesNewestFirst(QList<ReleasePtr> &releases)
{
    static const Version unreleasedKey; // 0.0.0, beta number 1
    const auto key = [](const ReleasePtr &release) -> const Version & {
        return release->unreleased() ? unreleasedKey : *release->version();
    };
    // The stable sort keeps list order among releases with equal keys, for example two unreleased
    // ones.
    std::stable_sort(releases.begin(), releases.end(),
                     [&key](const ReleasePtr &a, const ReleasePtr &b) { return key(a) > key(b); });
}

VersionPtr lastVersion(const Changelog &changelog)
{
    // With no releases the result is a new default version, never null.
    if (changelog.releases().isEmpty())
        return Version::create();
    QList<ReleasePtr> sorted = changelog.releases();
    sortReleasesNewestFirst(sorted);
    // A copy: the release made from it must never share its version object
    // with an existing release.
    return std::make_shared<Version>(*sorted.first()->version());
}

} // namespace tq
