/*
 * File-system helpers on POSIX calls: telling what stands at a path without following links,
 * reading a regular file under a size limit, writing a file through a staged copy, checking
 * whether paths nest, and removing files or folders. Reading turns away pipes, devices, sockets
 * and, on request, links, both before opening and on the opened handle. Writing goes through
 * stageFile(), which fills a fresh hidden file beside the target with the old file's mode, then
 * StagedFile::commit(). Removal holds the storage of large files open and closes those handles
 * through LateClose once the names are gone.
 */
#include "FileAccess.h"

#include "FileProblem.h"
#include "LateClose.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::FileAccess {

namespace {

// Looks texts up under the context "tq::FileAccess", as no class here supplies tr().
QString tr(const char *text) { return QCoreApplication::translate("tq::FileAccess", text); }

void setError(QString *errorText, const QString &text)
{
    // The error text is optional; a null pointer drops it.
    if (errorText)
        *errorText = text;
}

// The application's own resources, which only Qt can read; they are never
// links, pipes or devices.
bool isResource(const QString &path) { return path.startsWith(QLatin1Char(':')); }

// A handle on what stands at `name` (a final link itself) that keeps its
// storage until the handle is closed, made without opening the file for
// reading or writing; -1 when there is none.
int holdStorage(const QByteArray &name) { return ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }

// Closes a handle of holdStorage(): later when the name it held is gone,
// so that the caller does not wait for the storage to be given back, else
// at once.
void letGo(int fd, bool nameGone)
{
    // -1, what holdStorage() returns when it fails, has nothing to close.
    if (fd < 0)
        return;
    if (nameGone)
        LateClose::close(fd);
    else
        ::close(fd);
}

} // namespace

Kind kindAt(const QString &path)
{
    struct stat info {};
    // lstat reports a final link itself, so a link gives Link, not its target's kind. ENOENT or
    // ENOTDIR means nothing stands there; any other failure, such as no permission, gives Other.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
    if (S_ISREG(info.st_mode))
        return Kind::RegularFile;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    if (S_ISLNK(info.st_mode))
        return Kind::Link;
    return Kind::Other;
}

bool mayReplaceFile(const QString &path)
{
    // A link, a folder, or a path that could not be examined (Other) is not replaced.
    const Kind kind = kindAt(path);
    return kind == Kind::Missing || kind == Kind::RegularFile;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxSize, Links links, QString *errorText)
{
    // Resource paths are read through QFile, as the system calls cannot see them; a failure to
    // open is reported as a missing file.
    if (isResource(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(errorText, FileProblem::sentence(ENOENT, FileProblem::Operation::Read));
            return std::nullopt;
        }
        if (file.size() > maxSize) {
            setError(errorText, tr("The file is too large."));
            return std::nullopt;
        }
        return file.readAll();
    }
    // What is plainly no regular file is not even opened: opening a FIFO
    // would wake a writer waiting at its other end.
    struct stat named {};
    const QByteArray name = QFile::encodeName(path);
    // With Links::Refuse, lstat reports a link itself; otherwise stat looks at its target. A
    // failed stat is passed over, so that the open below reports it. Folders pass here and are
    // reported after opening.
    if ((links == Links::Refuse ? ::lstat(name.constData(), &named) : ::stat(name.constData(), &named)) == 0
        && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        setError(errorText, S_ISLNK(named.st_mode) ? tr("It is a link, which is not followed here.")
                                                   : tr("It is a pipe, a device or a socket, not a file."));
        return std::nullopt;
    }
    // The type is checked again on what was opened, which is what is read.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    int fd = -1;
    // Retries an open that a signal interrupted.
    do {
        fd = ::open(name.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // With O_NOFOLLOW, open fails with ELOOP when the last name is a link.
        if (errno == ELOOP)
            setError(errorText, tr("It is a link, which is not followed here."));
        else
            setError(errorText, FileProblem::sentence(errno, FileProblem::Operation::Read));
        return std::nullopt;
    }
    // Closes the handle on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        setError(errorText, FileProblem::sentence(errno, FileProblem::Operation::Read));
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        setError(errorText, FileProblem::sentence(EISDIR, FileProblem::Operation::Read));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        setError(errorText, tr("It is a pipe, a device or a socket, not a file."));
        return std::nullopt;
    }
    // The size from fstat is only the starting room; the read loop enforces the limit again.
    if (info.st_size > maxSize) {
        setError(errorText, tr("The file is too large."));
        return std::nullopt;
    }
    // Reads one byte past the limit, so a file that grew meanwhile is noticed.
    QByteArray data;
    // One byte more than the size lets the loop see the end without growing: a 10-byte file gets
    // 11 bytes, the reads fill 10, and the next read returns 0.
    data.resize(qsizetype(info.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        // A full buffer stops the loop when past the limit, else doubles, capped at maxSize + 1.
        // With maxSize 100 and a stat size of 10: room 11, then 22, 44, 88, 101; once 101 bytes
        // are read, got exceeds 100 and the loop ends.
        if (got == data.size()) {
            if (got > maxSize)
                break;
            data.resize(std::min<qsizetype>(data.size() * 2, qsizetype(maxSize) + 1));
        }
        const ssize_t n = ::read(fd, data.data() + got, std::size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(errorText, FileProblem::sentence(errno, FileProblem::Operation::Read));
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    // got exceeds maxSize only when the file held more than the limit by the time it was read.
    if (got > maxSize) {
        setError(errorText, tr("The file is too large."));
        return std::nullopt;
    }
    // Trims the room that was never filled.
    data.resize(got);
    return data;
}

QString stagingPath(const QString &path, QStringView what)
{
    // A hidden name in the target's folder: for /a/notes.md and "new" it is /a/.notes.md.new-
    // followed by 32 hex digits of a fresh UUID, so runs do not pick the same name.
    const QFileInfo destination(path);
    return QDir(destination.absolutePath())
        .filePath(QLatin1Char('.') + destination.fileName() + QLatin1Char('.') + what.toString() + QLatin1Char('-')
                  + QUuid::createUuid().toString(QUuid::Id128));
}

namespace {

// What a new file may take the place of: nothing, or a regular file that may
// be written.
bool mayReplaceWithFile(const QString &path, const QString &, QString *errorText)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat existing {};
    // Any lstat failure, a missing file included, counts as a free place.
    if (::lstat(name.constData(), &existing) != 0)
        return true;
    if (S_ISDIR(existing.st_mode)) {
        setError(errorText, QString::fromLocal8Bit(std::strerror(EISDIR)));
        return false;
    }
    if (!S_ISREG(existing.st_mode)) {
        setError(errorText, tr("It is a link, a pipe, a device or a socket, not a file."));
        return false;
    }
    // access() checks write permission for the real user and group ids.
    if (::access(name.constData(), W_OK) != 0) {
        setError(errorText, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace

StagedFile stageFile(const QString &path, const QByteArrayList &pieces, QString *errorText)
{
    // Kept absolute, so a later change of working folder does not move the target.
    const QString target = QFileInfo(path).absoluteFilePath();
    if (!mayReplaceWithFile(target, target, errorText))
        return {};
    struct stat existing {};
    // Only used to carry the existing file's permissions over to the new one.
    const bool exists = ::lstat(QFile::encodeName(target).constData(), &existing) == 0;

    const QString staging = stagingPath(path, u"new");
    // O_EXCL with O_NOFOLLOW creates a new file or fails, never opening something already at the
    // staging name; the umask narrows 0666.
    const int fd =
        ::open(QFile::encodeName(staging).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        setError(errorText, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // Made as soon as the staging name exists, so every return below happens with StagedFile
    // already holding it.
    StagedFile staged(staging, target, mayReplaceWithFile);
    int problem = 0;
    // 07777 keeps the permission bits, setuid, setgid and sticky included, and drops the file type
    // bits.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        problem = errno;
    for (const QByteArray &data : pieces) {
        // A partial write carries on from where it stopped, EINTR retries, and after the first
        // error no more bytes are written.
        for (qsizetype written = 0; problem == 0 && written < data.size();) {
            const ssize_t n = ::write(fd, data.constData() + written, std::size_t(data.size() - written));
            if (n < 0 && errno != EINTR)
                problem = errno;
            else if (n > 0)
                written += n;
        }
    }
    // close can report a write error that write did not; the first problem found is the one kept.
    if (::close(fd) != 0 && problem == 0)
        problem = errno;
    if (problem != 0) {
        setError(errorText, QString::fromLocal8Bit(std::strerror(problem)));
        return {};
    }
    return staged;
}

bool replaceFile(const QString &path, const QByteArray &data, QString *errorText)
{
    return replaceFile(path, QByteArrayList{data}, errorText);
}

bool replaceFile(const QString &path, const QByteArrayList &pieces, QString *errorText)
{
    // A null staged file means staging failed and errorText is set already.
    StagedFile staged = stageFile(path, pieces, errorText);
    return !staged.isNull() && staged.commit(errorText);
}

// Compares folders by device and inode, so links and different spellings of one folder match. For
// each path, every existing folder from the path itself up to / is recorded with the case-folded
// names leading from it down to the path.
bool anyInsideAnother(const QStringList &paths)
{
    // Each folder that exists along a path, with the names below it.
    struct Anchor
    {
        dev_t device;
        ino_t inode;
        QStringList below;
        qsizetype path;
    };
    std::vector<Anchor> anchors;
    for (qsizetype p = 0; p < paths.size(); ++p) {
        const QStringList names = QDir::cleanPath(paths[p]).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QStringList below;
        // For /a/b/c with all folders present: depth 3 records /a/b/c with [], depth 2 /a/b with
        // [c], depth 1 /a with [b, c], depth 0 / with [a, b, c].
        for (qsizetype depth = names.size(); depth >= 0; --depth) {
            const QString folder = QLatin1Char('/') + names.first(depth).join(QLatin1Char('/'));
            struct stat info {};
            if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode))
                anchors.push_back({info.st_dev, info.st_ino, below, p});
            if (depth > 0)
                below.prepend(names[depth - 1].toCaseFolded());
        }
    }
    for (const Anchor &outer : anchors) {
        for (const Anchor &inner : anchors) {
            // One path lies inside another when both reach the same folder and the other's name
            // list is shorter and begins this one's: /x with [] for B and /x with [y] for A means
            // A is /x/y, inside B. Equal lists mean the same place and do not count.
            if (outer.path != inner.path && outer.device == inner.device && outer.inode == inner.inode
                && outer.below.size() < inner.below.size()
                && std::equal(outer.below.begin(), outer.below.end(), inner.below.begin()))
                return true;
        }
    }
    return false;
}

bool removePath(const QString &path)
{
    // A file, link or missing path: its storage is held before the name goes, and closed late only
    // when the remove succeeded.
    if (kindAt(path) != Kind::Folder) {
        const int held = holdStorage(QFile::encodeName(path));
        const bool removed = QFile::remove(path);
        letGo(held, removed);
        return removed;
    }
    // The storage of its large files is given back after they are gone; a
    // folder of many files keeps only a few handles.
    constexpr qint64 kLargeFile = 1024 * 1024;
    constexpr int kMostHeld = 16;
    std::vector<int> held;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    // Holds at most 16 handles, on the first large files the iterator meets; links are skipped, as
    // QFileInfo gives their target's size.
    while (it.hasNext() && held.size() < size_t(kMostHeld)) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink() && info.size() >= kLargeFile)
            held.push_back(holdStorage(QFile::encodeName(info.filePath())));
    }
    const bool removed = QDir(path).removeRecursively();
    // Closed late only when the whole folder went, at once otherwise; letGo() skips a -1 from a
    // failed hold.
    for (int fd : held)
        letGo(fd, removed);
    return removed;
}

} // namespace tq::FileAccess
