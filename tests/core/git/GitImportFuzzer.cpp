// Reflog files of any content: reading them, picking the newest commits and
// parsing their lines and subjects never crash, never hang.

#include "git/CommitParser.h"
#include "git/GitCommit.h"
#include "git/GitHelper.h"
#include "git/ReflogReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzzer";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir repository;
    static const bool made = QDir(repository.path()).mkpath(QStringLiteral(".git/logs"));
    static tq::CommitParser parser;
    if (!made)
        return 0;

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile head(repository.path() + QStringLiteral("/.git/logs/HEAD"));
        if (!head.open(QIODevice::WriteOnly | QIODevice::Truncate) || head.write(bytes) != bytes.size())
            return 0;
    }
    const tq::ReflogText text = tq::ReflogReader::readHeadReflog(repository.path());
    // A used identifier taken from the input, so that leaving out used
    // commits is reached too.
    const QSet<QString> used{QString::fromUtf8(bytes.mid(41, 8))};
    for (const tq::GitCommitPtr &commit : tq::GitHelper::newestCommits(text, used, 64))
        (void)commit->commitMessage();
    int lines = 0;
    text.visitBackwards([&lines](QByteArrayView line, bool) {
        const QString decoded = QString::fromUtf8(line);
        (void)tq::GitHelper::parseReflogLine(decoded);
        (void)parser.parseSubject(decoded);
        return ++lines < 64;
    });
    // The input as one subject, whatever its line breaks.
    (void)parser.parseSubject(QString::fromUtf8(bytes));
    return 0;
}
