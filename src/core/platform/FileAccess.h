#pragma once

#include "StagedFile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tq {

// Careful file access for paths that come from documents, imports and file
// choosers, where a link, a FIFO or a device may stand at any name.
namespace FileAccess {

// What stands at a path itself; a final link is not followed.
enum class Kind { Missing, RegularFile, Folder, Link, Other };
Kind kindAt(const QString &path);

// Whether a writer may put a new file in place at `path`: nothing is there,
// or a regular file that is not a link.
bool mayReplaceFile(const QString &path);

enum class Links { Follow, Refuse };

// Reads the regular file at `path`, at most `maxSize` bytes. The file is
// opened without waiting (a FIFO never blocks the caller) and its type is
// checked on the opened descriptor: anything but a regular file, a file
// over `maxSize`, and with Links::Refuse a final link, give nothing and a
// sentence for the user in `errorText`. Paths of the application's own
// resources (":/...") are read as they are.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxSize, Links links,
                                          QString *errorText = nullptr);

// A new hidden name beside `path` for a file or folder that is written
// before it takes the place of `path` (`what` says what it stands for, e.g.
// "new"): ".<name>.<what>-<random>".
QString stagingPath(const QString &path, QStringView what);

// Writes `pieces` one after the other as a new file for `path`, under a
// hidden name beside it, to be put in place by StagedFile::commit(), which
// replaces only nothing or a writable regular file. The new file keeps the
// permissions of the file there now; a file made anew gets those the user's
// umask leaves. Nothing is forced to disk: this serves files that can be
// made again (published files), not documents. Null with the system's
// wording in `errorText` when the file cannot be written, or what stands at
// `path` may not be replaced; nothing is left beside `path` then.
StagedFile stageFile(const QString &path, const QByteArrayList &pieces, QString *errorText = nullptr);

// Puts `data` at `path` whole: stageFile() and StagedFile::commit(), so a
// reader finds the old file or the whole new one, and a failed write leaves
// the old one as it was. The storage of the file replaced is given back to
// the system later (LateClose).
bool replaceFile(const QString &path, const QByteArray &data, QString *errorText = nullptr);
// The same with the data in consecutive pieces, written one after the other.
bool replaceFile(const QString &path, const QByteArrayList &pieces, QString *errorText = nullptr);

// Whether one of the absolute `paths` lies inside another where the file
// system leads them: through linked folders and bind mounts as well. Each
// folder that exists along a path counts by its device and inode; the names
// below it are compared without regard to case, so names that differ only in
// case count as one, as on a drive that ignores case (elsewhere a harmless
// error for a caller that then writes them one after the other). A path is
// not inside itself, nor inside another way to the same place.
bool anyInsideAnother(const QStringList &paths);

// Removes the file, link or folder at `path`; a folder goes with all it
// holds, and links inside it are removed, never followed. The names are gone
// when it returns; the storage of large files may be given back later
// (LateClose).
bool removePath(const QString &path);

} // namespace FileAccess
} // namespace tq
