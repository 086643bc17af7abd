#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tq {

// A stored reference to a place the user chose on this machine: a small
// record of the absolute path and the file's identity (device and inode).
// Data that is not such a record (for example one made on another system)
// resolves to no place.
namespace Bookmark {

struct Resolved {
    QString path;         // absolute path of the file or folder
    bool stale = false;   // the path now holds another file than when stored
    bool missing = false; // nothing is at the path, its folder is still there
};

// Bookmark data for an existing file or folder; none with `error` set when
// the place does not exist.
std::optional<QByteArray> create(const QString &path, QString *error = nullptr);
// Bookmark data for a file the user chose to be written: as create() when
// something is there; a record of the path alone when nothing is there yet
// (not even a link) and its folder exists. None with `error` set otherwise.
std::optional<QByteArray> createForFile(const QString &path, QString *error = nullptr);
// The place of bookmark data; none with `error` set when the data is not a
// bookmark record or the place no longer exists.
std::optional<Resolved> resolve(const QByteArray &data, QString *error = nullptr);
// As resolve(), for a file that is written rather than read: when nothing at
// all is at the recorded path (not even a link) and the folder holding it is
// a folder, the path resolves with `missing` set, so the file can be made
// anew there. A record of the path alone resolves as stale once something is
// there.
std::optional<Resolved> resolveFile(const QByteArray &data, QString *error = nullptr);
// A short description of bookmark data for log lines: "<n> bytes".
QString describeData(const QByteArray &data);

} // namespace Bookmark
} // namespace tq
