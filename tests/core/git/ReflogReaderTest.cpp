#include "git/ReflogReader.h"

#include "LogCapture.h"
#include "ReflogFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tq;

namespace {

QStringList linesOf(const ReflogText &text)
{
    QStringList lines;
    for (const QByteArray &line : text.lines())
        lines.append(QString::fromUtf8(line));
    EXPECT_EQ(lines.size(), text.lineCount());
    return lines;
}

bool refused(const test::LogCapture &logs)
{
    for (const QString &line : logs.texts(QStringLiteral("Global"), LogLevel::Error)) {
        if (line.startsWith(QStringLiteral("🛑 Refused to read the reflog ")))
            return true;
    }
    return false;
}

} // namespace

TEST(ReflogReader, SplitsLinesAsWritten)
{
    const struct {
        QByteArray data;
        QStringList lines;
    } cases[] = {
        {"a\nb\n", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\nb", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\r\n\r\nb\r", {QStringLiteral("a"), QString(), QStringLiteral("b\r")}},
        {"\n\n", {QString(), QString()}},
        {"", {}},
        {"caf\xc3\xa9 \xe2\x9c\xa8\n", {QStringLiteral("café ✨")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        test::RepositoryFolder repository;
        repository.writeHead(c.data);
        EXPECT_EQ(linesOf(ReflogReader::readHeadReflog(repository.path())), c.lines);
    }
}

TEST(ReflogReader, MissingPlacesGiveNoLinesQuietly)
{
    test::LogCapture logs;
    test::RepositoryFolder withoutReflog;
    QTemporaryDir notARepository;
    for (const QString &folder : {QString(), QStringLiteral("FAILED"), notARepository.path(), withoutReflog.path(),
                                  notARepository.path() + QStringLiteral("/missing")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(ReflogReader::readHeadReflog(folder).lineCount(), 0);
    }
    EXPECT_TRUE(logs.texts(QStringLiteral("Global"), LogLevel::Error).isEmpty());
}

TEST(ReflogReader, RefusesWhatIsNotAPlainReflogInsideTheFolder)
{
    QTemporaryDir outside;
    const QString outsideFile = outside.path() + QStringLiteral("/HEAD");
    {
        QFile file(outsideFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::reflogLine(test::commitHash(1), QStringLiteral("commit: ✨feat: secret")).toUtf8());
    }

    const struct {
        const char *name;
        std::function<void(const test::RepositoryFolder &)> prepare;
    } cases[] = {
        {"a FIFO",
         [](const test::RepositoryFolder &r) { ASSERT_EQ(::mkfifo(QFile::encodeName(r.headPath()).constData(), 0600), 0); }},
        {"a symbolic link out of the folder",
         [&](const test::RepositoryFolder &r) { ASSERT_TRUE(QFile::link(outsideFile, r.headPath())); }},
        {"a logs folder linked out of the folder",
         [&](const test::RepositoryFolder &r) {
             QDir(r.path()).rmdir(QStringLiteral(".git/logs"));
             ASSERT_TRUE(QFile::link(outside.path(), r.path() + QStringLiteral("/.git/logs")));
         }},
        {"a file over 64 MiB",
         [](const test::RepositoryFolder &r) {
             r.writeHead("x");
             ASSERT_EQ(::truncate(QFile::encodeName(r.headPath()).constData(), ReflogReader::kMaxBytes + 1), 0);
         }},
        {"too many lines",
         [](const test::RepositoryFolder &r) { r.writeHead(QByteArray(ReflogReader::kMaxLines + 1, '\n')); }},
        {"a reflog that is a folder",
         [](const test::RepositoryFolder &r) { ASSERT_TRUE(QDir().mkpath(r.headPath())); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::RepositoryFolder repository;
        c.prepare(repository);
        if (::testing::Test::HasFatalFailure())
            return;
        test::LogCapture logs;
        EXPECT_EQ(ReflogReader::readHeadReflog(repository.path()).lineCount(), 0);
        EXPECT_TRUE(refused(logs)) << logs.texts().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ReflogReader, FollowsLinksThatStayInside)
{
    test::RepositoryFolder repository;
    QDir(repository.path()).mkpath(QStringLiteral("kept"));
    const QString real = repository.path() + QStringLiteral("/kept/HEAD");
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one\ntwo\n");
    }
    ASSERT_TRUE(QFile::link(real, repository.headPath()));
    EXPECT_EQ(ReflogReader::readHeadReflog(repository.path()).lineCount(), 2);
}

TEST(ReflogReader, GitFilesOfWorktreesAndSubmodules)
{
    // The repository's data lives elsewhere, as for a worktree.
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("logs"));
    {
        QFile file(data.path() + QStringLiteral("/logs/HEAD"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one\ntwo\nthree\n");
    }
    QTemporaryDir plainFile;
    const QString notAFolder = plainFile.path() + QStringLiteral("/file");
    QFile(notAFolder).open(QIODevice::WriteOnly);

    const struct {
        const char *name;
        QByteArray gitFile;
        qsizetype lines;
        bool refusal;
    } cases[] = {
        {"absolute gitdir", "gitdir: " + data.path().toUtf8() + "\n", 3, false},
        {"gitdir with CRLF", "gitdir: " + data.path().toUtf8() + "\r\n", 3, false},
        {"gitdir naming a file", "gitdir: " + notAFolder.toUtf8() + "\n", 0, true},
        {"gitdir naming nothing", "gitdir: " + data.path().toUtf8() + "/missing\n", 0, true},
        {"no gitdir line", "[core]\n", 0, true},
        {"oversized .git file", "gitdir: " + data.path().toUtf8() + "\n" + QByteArray(5000, '#'), 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir worktree;
        {
            QFile file(worktree.path() + QStringLiteral("/.git"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.gitFile);
        }
        test::LogCapture logs;
        EXPECT_EQ(ReflogReader::readHeadReflog(worktree.path()).lineCount(), c.lines);
        EXPECT_EQ(refused(logs), c.refusal);
    }

    // A relative gitdir is taken from the folder.
    QTemporaryDir parent;
    QDir(parent.path()).mkpath(QStringLiteral("repo/.git/modules/sub/logs"));
    QDir(parent.path()).mkpath(QStringLiteral("repo/sub"));
    {
        QFile head(parent.path() + QStringLiteral("/repo/.git/modules/sub/logs/HEAD"));
        ASSERT_TRUE(head.open(QIODevice::WriteOnly));
        head.write("a\n");
        QFile gitFile(parent.path() + QStringLiteral("/repo/sub/.git"));
        ASSERT_TRUE(gitFile.open(QIODevice::WriteOnly));
        gitFile.write("gitdir: ../.git/modules/sub\n");
    }
    EXPECT_EQ(ReflogReader::readHeadReflog(parent.path() + QStringLiteral("/repo/sub")).lineCount(), 1);
}

TEST(ReflogReader, LinesAcrossReadChunksAndOverlongLines)
{
    // Several chunks of reading, with lines of every length straddling their
    // borders and two lines far too long to be reflog entries.
    QList<QByteArray> expected;
    QByteArray data;
    for (int i = 0; i < 6000; ++i) {
        QByteArray line = QByteArray::number(i) + ' ' + QByteArray(i % 157, char('a' + i % 26));
        if (i == 1000 || i == 4321)
            line = QByteArray(ReflogText::kMaxLineBytes + 1 + i, 'x');
        data += line + (i % 3 == 0 ? "\r\n" : "\n");
        expected.append(line.size() > ReflogText::kMaxLineBytes ? QByteArray() : line);
    }
    test::RepositoryFolder repository;
    repository.writeHead(data);
    const ReflogText text = ReflogReader::readHeadReflog(repository.path());
    EXPECT_EQ(text.lineCount(), 6000);
    EXPECT_EQ(text.lines(), expected);

    QList<qsizetype> tooLong;
    qsizetype index = text.lineCount();
    text.visitBackwards([&](QByteArrayView, bool overlong) {
        --index;
        if (overlong)
            tooLong.prepend(index);
        return true;
    });
    EXPECT_EQ(tooLong, (QList<qsizetype>{1000, 4321}));

    // Stopping early reads no further.
    int visited = 0;
    text.visitBackwards([&visited](QByteArrayView line, bool) {
        ++visited;
        return !line.startsWith("5990 ");
    });
    EXPECT_EQ(visited, 10);
}

TEST(ReflogReader, TheLineLimitIgnoresTheLineEndingWhereverTheLineLies)
{
    // A line of exactly the limit ending in CR LF is kept and one byte more
    // is dropped, whether it is the file's first line, lies inside a read
    // chunk or begins right at the border between two chunks (the file is
    // read from its end, 256 KiB at a time).
    constexpr qsizetype kChunk = 256 * 1024;
    const QByteArray tail100 = QByteArray(99, 't') + '\n';
    // Lines of `bytes` bytes in all, ending with a line of tail100.
    const auto filler = [&tail100](qsizetype bytes) {
        const qsizetype odd = bytes % 100 == 0 ? 100 : bytes % 100;
        return QByteArray(odd - 1, 's') + '\n' + tail100.repeated((bytes - odd) / 100);
    };
    struct Place {
        const char *name;
        QByteArray before;
        bool atBorder;
    };
    const Place places[] = {
        {"first line", {}, false},
        {"inside a chunk", "a\n", false},
        {"at a chunk border", "a\n", true},
    };
    for (const Place &place : places) {
        for (const qsizetype length : {ReflogText::kMaxLineBytes, ReflogText::kMaxLineBytes + 1}) {
            SCOPED_TRACE(std::string(place.name) + " " + std::to_string(length));
            const QByteArray line(length, 'x');
            test::RepositoryFolder repository;
            // At the border, the line and its CR LF plus what follows up to
            // the last line feed fill one chunk exactly.
            const QByteArray after = place.atBorder ? filler(kChunk - length - 1) : tail100.repeated(10);
            repository.writeHead(place.before + line + "\r\n" + after);
            const ReflogText text = ReflogReader::readHeadReflog(repository.path());
            const QList<QByteArray> lines = text.lines();
            const qsizetype at = place.before.isEmpty() ? 0 : 1;
            ASSERT_GT(lines.size(), at);
            EXPECT_EQ(lines.at(at).size(), length == ReflogText::kMaxLineBytes ? length : 0);
            EXPECT_EQ(lines.constLast(), tail100.chopped(1));
        }
    }
}
