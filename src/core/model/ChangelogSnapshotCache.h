#pragma once

#include "ModelTypes.h"

#include <QDeadlineTimer>

#include <chrono>
#include <memory>

namespace tq {

// Takes the snapshots of one document (see snapshotChangelog()) and keeps
// the copies they are made of, so that a snapshot copies only what was
// edited since the previous one: a copy is reused while the revision of its
// original (see Revision) and those of the translations, tags, category,
// version and changes it holds are the same as when it was made. Copies are
// never changed once made, so snapshots archived on other threads may share
// them. Belongs to the document whose changelog it copies and is used on
// that changelog's thread.
class ChangelogSnapshotCache
{
public:
    // The work warmUp() is given per turn of the event loop.
    static constexpr std::chrono::milliseconds warmUpSlice{4};

    ChangelogSnapshotCache();
    ~ChangelogSnapshotCache();
    ChangelogSnapshotCache(const ChangelogSnapshotCache &) = delete;
    ChangelogSnapshotCache &operator=(const ChangelogSnapshotCache &) = delete;

    // A copy of `changelog` that archives to the same bytes as the
    // changelog itself; copies of objects no longer in it are let go.
    ChangelogPtr snapshot(const Changelog &changelog);

    // Copies releases ahead of the first snapshot, release by release, until
    // `deadline` has passed; true once every release was visited. What is
    // edited afterwards is copied again by snapshot(), so warming up early
    // is never wrong, only wasted.
    bool warmUp(const Changelog &changelog, QDeadlineTimer deadline);

private:
    class Copier;
    std::unique_ptr<Copier> m_copier;
    qsizetype m_warmedReleases = 0;
};

} // namespace tq
