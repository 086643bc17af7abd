#pragma once

#include "model/ModelTypes.h"
#include "model/Release.h"

#include <QList>

namespace tq {

// Release order: newest first by version, an unreleased release counting as
// 0.0.0, equal versions keeping their order (sortReleasesNewestFirst, beside
// the release model). This returns a sorted copy and leaves the list alone.
QList<ReleasePtr> releasesSortedNewestFirst(const QList<ReleasePtr> &releases);

} // namespace tq
