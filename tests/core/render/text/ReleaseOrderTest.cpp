// Release order and the latest version.

#include "TextFixtures.h"

#include "model/Changelog.h"
#include "model/Release.h"
#include "model/Version.h"
#include "render/TemplateBuilder.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

using test::releasedRelease;
using test::unreleasedRelease;

ReleasePtr beta(qint64 major, qint64 minor, qint64 patch, qint64 number)
{
    auto release = releasedRelease(major, minor, patch);
    release->version()->setBetaVersion(true);
    release->version()->setBeta(number);
    return release;
}

// The releases a filling shows: visible, released and not in the trash,
// newest version first, equal versions in the document's order, at most as
// many as asked; the document's list stays as it is.
TEST(ReleaseOrder, ShownReleasesNewestFirst)
{
    auto r120 = releasedRelease(1, 2, 0);
    auto unreleased = unreleasedRelease();
    auto r1100 = releasedRelease(1, 10, 0);
    auto r120b3 = beta(1, 2, 0, 3);
    auto hidden = releasedRelease(2, 0, 0);
    hidden->setVisible(false);
    auto trashed = releasedRelease(3, 0, 0);
    trashed->setTrash(true);
    auto r120b1 = beta(1, 2, 0, 1);
    auto r120again = releasedRelease(1, 2, 0);
    Changelog changelog;
    const QList<ReleasePtr> stored{r120, unreleased, r1100, hidden, r120b1, trashed, r120b3, r120again};
    changelog.setReleases(stored);

    EXPECT_EQ(TemplateBuilder::shownReleases(changelog, 100), (QList<ReleasePtr>{r1100, r120, r120again, r120b3, r120b1}));
    EXPECT_EQ(TemplateBuilder::shownReleases(changelog, 2), (QList<ReleasePtr>{r1100, r120}));
    EXPECT_TRUE(TemplateBuilder::shownReleases(changelog, 0).isEmpty());
    EXPECT_EQ(changelog.releases(), stored);
    EXPECT_TRUE(TemplateBuilder::shownReleases(Changelog(), 100).isEmpty());
}

TEST(ReleaseOrder, LastVersionIsACopy)
{
    Changelog changelog;
    auto newest = releasedRelease(3, 1, 4);
    newest->version()->setAlias(QStringLiteral("Pi"));
    newest->setTrash(true); // the trash plays no part
    changelog.setReleases({releasedRelease(1, 0, 0), newest, unreleasedRelease()});

    const VersionPtr last = lastVersion(changelog);
    ASSERT_TRUE(last);
    EXPECT_NE(last, newest->version());
    EXPECT_EQ(*last, *newest->version());
    EXPECT_EQ(last->alias(), QStringLiteral("Pi"));

    // Editing the version offered for a new release leaves the old one alone.
    last->setMinor(2);
    EXPECT_EQ(newest->version()->minor(), 1);

    Changelog empty;
    const VersionPtr none = lastVersion(empty);
    EXPECT_EQ(*none, Version());
    EXPECT_FALSE(none->betaVersion());
    EXPECT_EQ(none->beta(), 1);

    // Only an unreleased release: its stored version, not 0.0.0.
    Changelog onlyUnreleased;
    auto unreleased = unreleasedRelease();
    unreleased->setVersion(Version::create(0, 1, 0));
    onlyUnreleased.setReleases({unreleased});
    EXPECT_EQ(*lastVersion(onlyUnreleased), Version(0, 1, 0, false, 1, QString()));
}

} // namespace
} // namespace tq
