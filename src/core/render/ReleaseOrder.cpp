#include "render/ReleaseOrder.h"

namespace tq {

QList<ReleasePtr> releasesSortedNewestFirst(const QList<ReleasePtr> &releases)
{
    QList<ReleasePtr> sorted = releases;
    sortReleasesNewestFirst(sorted);
    return sorted;
}

} // namespace tq
