#pragma once

#include "ModelTypes.h"

namespace tq {

// A copy of everything a document file keeps of a changelog (the archived
// fields of the changelog and every object it holds), made on the thread
// that owns the changelog and safe to archive on another one while the
// original goes on changing. Tags and categories, which changes share with
// the configuration, are shared in the copy too, as are a release or version
// held in several places, so that copy and original archive to the same
// bytes (a change or translation record held in several places, which the
// application never makes, is copied for each place). Fields that are never
// archived start fresh.
// Copies everything; a document that snapshots again and again keeps a
// ChangelogSnapshotCache instead.
ChangelogPtr snapshotChangelog(const Changelog &changelog);

} // namespace tq
