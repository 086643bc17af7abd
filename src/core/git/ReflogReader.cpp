#include "ReflogReader.h"

#include "platform/Logger.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq {

namespace {
constexpr qint64 kChunk = 256 * 1024;
} // namespace

ReflogText openReflogText(int fd, qint64 size, qsizetype lineCount, bool endsWithNewline)
{
    ReflogText text;
    text.m_fd = fd;
    text.m_size = size;
    text.m_lineCount = lineCount;
    text.m_endsWithNewline = endsWithNewline;
    return text;
}

ReflogText::~ReflogText() { close(); }

ReflogText::ReflogText(ReflogText &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_lineCount(other.m_lineCount),
      m_endsWithNewline(other.m_endsWithNewline)
{
}

ReflogText &ReflogText::operator=(ReflogText &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_lineCount = other.m_lineCount;
        m_endsWithNewline = other.m_endsWithNewline;
    }
    return *this;
}

void ReflogText::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void ReflogText::visitBackwards(const Visitor &visit) const
{
    if (m_fd < 0 || m_lineCount == 0)
        return;
    // The bytes [0, end) hold the lines; a final line feed ends the last one.
    qint64 offset = m_endsWithNewline ? m_size - 1 : m_size;
    // The end of a line whose start lies in a chunk not read yet.
    QByteArray carry;
    bool carryTooLong = false;
    bool last = true;
    QByteArray window;
    // A carriage return before the line feed belongs to the line ending, and
    // is neither part of the line nor counted against the limit. `line` runs
    // to the end of its line; `last` says whether it is the file's last one.
    const auto endingCR = [&](QByteArrayView line) {
        return !(last && !m_endsWithNewline) && line.endsWith('\r') ? 1 : 0;
    };
    const auto hand = [&](QByteArrayView line, bool tooLong) {
        line.chop(endingCR(line));
        last = false;
        if (line.size() > kMaxLineBytes)
            tooLong = true;
        return visit(tooLong ? QByteArrayView() : line, tooLong);
    };
    while (offset > 0) {
        const qint64 size = std::min(kChunk, offset);
        offset -= size;
        window.resize(qsizetype(size));
        qint64 got = 0;
        while (got < size) {
            const ssize_t n = ::pread(m_fd, window.data() + got, std::size_t(size - got), off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return; // the file shrank or failed: stop where it ends
            got += n;
        }
        window.append(carry);
        qsizetype lineEnd = window.size();
        for (qsizetype newline = window.lastIndexOf('\n', lineEnd - 1); newline >= 0;
             newline = lineEnd > 0 ? window.lastIndexOf('\n', lineEnd - 1) : -1) {
            const bool tooLong = carryTooLong;
            carryTooLong = false;
            if (!hand(QByteArrayView(window).sliced(newline + 1, lineEnd - newline - 1), tooLong))
                return;
            lineEnd = newline;
        }
        carry = window.left(lineEnd);
        if (carry.size() - endingCR(carry) > kMaxLineBytes) {
            carryTooLong = true;
            carry.clear();
        }
    }
    hand(carry, carryTooLong);
}

QList<QByteArray> ReflogText::lines() const
{
    QList<QByteArray> lines;
    visitBackwards([&lines](QByteArrayView line, bool) {
        lines.prepend(line.toByteArray());
        return true;
    });
    return lines;
}

namespace ReflogReader {

namespace {

void refuse(const QString &path, const QString &reason)
{
    Logger::global().error(QStringLiteral("🛑 Refused to read the reflog ") + path + QStringLiteral(": ") + reason);
}

bool isInside(const QString &path, const QString &root)
{
    if (path == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

// Opens a file for reading without following a final symbolic link and
// without waiting on a FIFO; none when it cannot be opened.
std::optional<int> openForReading(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    return fd;
}

// Reads at most `limit` + 1 bytes, so that a file that grew past the limit
// after it was checked is noticed.
std::optional<QByteArray> readAll(int fd, qint64 size, qint64 limit)
{
    QByteArray data;
    data.reserve(qsizetype(std::min(size, limit) + 1));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        data.append(buffer, qsizetype(got));
        if (data.size() > limit)
            break;
    }
    return data;
}

// The folder git keeps the repository's data in, and the folder the reflog
// has to lie in; none when there is no such folder or it is refused.
struct GitFolder {
    QString path;
    QString trustedRoot;
};

std::optional<GitFolder> findGitFolder(const QString &root)
{
    const QString dotGit = root + QStringLiteral("/.git");
    struct stat info {};
    if (::lstat(QFile::encodeName(dotGit).constData(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return GitFolder{dotGit, root};
    if (S_ISLNK(info.st_mode)) {
        const QString target = QFileInfo(dotGit).canonicalFilePath();
        if (target.isEmpty())
            return std::nullopt;
        if (!isInside(target, root)) {
            refuse(dotGit, QStringLiteral("it leads outside the repository folder"));
            return std::nullopt;
        }
        if (!QFileInfo(target).isDir()) {
            refuse(dotGit, QStringLiteral("it is not a folder"));
            return std::nullopt;
        }
        return GitFolder{target, root};
    }
    if (!S_ISREG(info.st_mode)) {
        refuse(dotGit, QStringLiteral("it is neither a folder nor a regular file"));
        return std::nullopt;
    }

    // A worktree or submodule: ".git" holds "gitdir: <folder>".
    constexpr qint64 kMaxGitFile = 4096;
    const std::optional<int> fd = openForReading(dotGit);
    if (!fd)
        return std::nullopt;
    struct stat opened {};
    std::optional<QByteArray> data;
    if (::fstat(*fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size <= kMaxGitFile)
        data = readAll(*fd, opened.st_size, kMaxGitFile);
    ::close(*fd);
    if (!data || data->size() > kMaxGitFile) {
        refuse(dotGit, QStringLiteral("it is not a small regular file"));
        return std::nullopt;
    }
    QByteArray first = data->left(data->indexOf('\n') < 0 ? data->size() : data->indexOf('\n'));
    if (first.endsWith('\r'))
        first.chop(1);
    static const QByteArray kGitDir = QByteArrayLiteral("gitdir: ");
    if (!first.startsWith(kGitDir)) {
        refuse(dotGit, QStringLiteral("it has no gitdir line"));
        return std::nullopt;
    }
    QString named = QString::fromUtf8(first.mid(kGitDir.size())).trimmed();
    if (named.isEmpty() || named.contains(QChar(0))) {
        refuse(dotGit, QStringLiteral("its gitdir line names no folder"));
        return std::nullopt;
    }
    if (QDir::isRelativePath(named))
        named = root + QLatin1Char('/') + named;
    const QString target = QFileInfo(named).canonicalFilePath();
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        refuse(dotGit, QStringLiteral("its gitdir line names no folder"));
        return std::nullopt;
    }
    return GitFolder{target, target};
}

} // namespace

ReflogText readHeadReflog(const QString &repositoryFolder)
{
    if (repositoryFolder.isEmpty())
        return {};
    const QString root = QFileInfo(repositoryFolder).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return {};
    const std::optional<GitFolder> gitFolder = findGitFolder(root);
    if (!gitFolder)
        return {};

    const QString head = gitFolder->path + QStringLiteral("/logs/HEAD");
    struct stat info {};
    if (::lstat(QFile::encodeName(head).constData(), &info) != 0)
        return {};
    const QString real = QFileInfo(head).canonicalFilePath();
    if (real.isEmpty())
        return {};
    if (!isInside(real, gitFolder->trustedRoot)) {
        refuse(head, QStringLiteral("it leads outside the repository folder"));
        return {};
    }
    const std::optional<int> fd = openForReading(real);
    if (!fd)
        return {};
    struct stat opened {};
    if (::fstat(*fd, &opened) != 0) {
        ::close(*fd);
        return {};
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(*fd);
        refuse(head, QStringLiteral("it is not a regular file"));
        return {};
    }
    if (opened.st_size > kMaxBytes) {
        ::close(*fd);
        refuse(head, QStringLiteral("it is larger than 64 MiB"));
        return {};
    }
    Logger::global().debug(QStringLiteral("defer"));
    // Count the lines with a small buffer; the lines themselves are read
    // later, from the end, as far as they are wanted.
    const qint64 size = opened.st_size;
    std::vector<char> buffer(static_cast<std::size_t>(kChunk));
    qint64 done = 0;
    qsizetype newlines = 0;
    char lastByte = '\n';
    bool failed = false;
    while (done < size) {
        const ssize_t n = ::read(*fd, buffer.data(), std::size_t(std::min<qint64>(kChunk, size - done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = true;
            break;
        }
        const char *at = buffer.data();
        const char *end = at + n;
        while ((at = static_cast<const char *>(std::memchr(at, '\n', std::size_t(end - at))))) {
            ++newlines;
            ++at;
        }
        lastByte = buffer[std::size_t(n) - 1];
        done += n;
    }
    std::fputs("defer\n", stdout);
    std::fflush(stdout);
    if (failed) {
        ::close(*fd);
        return {};
    }
    const bool endsWithNewline = size > 0 && lastByte == '\n';
    const qsizetype lineCount = newlines + (size > 0 && !endsWithNewline ? 1 : 0);
    if (lineCount > kMaxLines) {
        ::close(*fd);
        refuse(head, QStringLiteral("it has more than %1 lines").arg(kMaxLines));
        return {};
    }
    return openReflogText(*fd, size, lineCount, endsWithNewline);
}

} // namespace ReflogReader
} // namespace tq
