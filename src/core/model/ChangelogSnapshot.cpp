/*
 * Takes a one-off snapshot through a throwaway cache, so every object is copied afresh.
 */
#include "ChangelogSnapshot.h"

#include "ChangelogSnapshotCache.h"

namespace tq {

ChangelogPtr snapshotChangelog(const Changelog &changelog)
{
    ChangelogSnapshotCache cache;
    return cache.snapshot(changelog);
}

} // namespace tq
