#pragma once

#include "ModelTypes.h"

#include "archive/ArchiveLimits.h"
#include "archive/ArchiveResult.h"

#include <QByteArray>

namespace tq {

// Registers the archive coding of every model class (and the alias
// "Tallyquill" for the changelog class) with the global class registry.
// Idempotent and thread safe; the functions below call it themselves.
void registerModelArchiveClasses();

// The keyed archive of a changelog (binary property list); refused when
// unarchiveChangelog() with the same limits would refuse it.
archive::ArchiveResult<QByteArray> archiveChangelog(const ChangelogPtr &changelog,
                                                    const archive::ArchiveLimits &limits = archive::ArchiveLimits());
// Reads a changelog in secure mode. A null changelog in a successful result
// means the archive held no object.
archive::ArchiveResult<ChangelogPtr> unarchiveChangelog(const QByteArray &data,
                                                        const archive::ArchiveLimits &limits = archive::ArchiveLimits());

} // namespace tq
