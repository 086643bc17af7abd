// A staged file takes its place whole or not at all, where the file system
// trades places in one step and where it does not, and whatever happens on
// the way, nothing hidden is left beside the place: not the staged file, not
// what it replaced.

#include "platform/FileAccess.h"
#include "platform/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace tq {
namespace {

using Step = StagedFile::Step;

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What a folder holds, hidden entries too.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Folders written here hold a file "ours"; they may replace nothing, a file
// or such a folder.
bool ours(const QString &path, const QString &destination, QString *errorText)
{
    const FileAccess::Kind kind = FileAccess::kindAt(path);
    if (kind == FileAccess::Kind::Missing || kind == FileAccess::Kind::RegularFile
        || (kind == FileAccess::Kind::Folder && QFile::exists(path + QStringLiteral("/ours"))))
        return true;
    *errorText = destination + QStringLiteral(" is not ours");
    return false;
}

// A folder "ours" staged for `destination`, holding `text`.
StagedFile stageFolder(const QString &destination, const QByteArray &text)
{
    const QString staging = FileAccess::stagingPath(destination, u"new");
    EXPECT_TRUE(QDir().mkdir(staging));
    writeFile(staging + QStringLiteral("/ours"), text);
    return StagedFile(staging, destination, ours);
}

// Something of another program's: a folder with a file "theirs".
void putTheirs(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(path));
    writeFile(path + QStringLiteral("/theirs"), "theirs");
}

// Renames as the file system makes them, or as one that cannot trade places.
StagedFile::BeforeRename renames(bool exchange, const StagedFile::BeforeRename &then = {})
{
    return [exchange, then](Step step) {
        if (!exchange && step == Step::Exchange)
            return EINVAL;
        return then ? then(step) : 0;
    };
}

TEST(StagedFile, TakesItsPlaceWholeOrLeavesWhatMayNotGiveWay)
{
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "trading places" : "setting aside");
        QTemporaryDir dir;
        const QString place = dir.filePath(QStringLiteral("notes"));
        QString error;

        // Nothing there, then a file, then a folder of ours.
        StagedFile first = stageFolder(place, "first");
        EXPECT_EQ(entries(dir.path()).size(), 1);
        ASSERT_TRUE(first.commit(&error, renames(exchange))) << error.toStdString();
        EXPECT_TRUE(first.isNull());
        EXPECT_EQ(contentsOf(place + QStringLiteral("/ours")), "first");
        ASSERT_TRUE(stageFolder(place, "second").commit(&error, renames(exchange))) << error.toStdString();
        EXPECT_EQ(contentsOf(place + QStringLiteral("/ours")), "second");
        ASSERT_TRUE(FileAccess::removePath(place));
        writeFile(place, "a file");
        ASSERT_TRUE(stageFolder(place, "third").commit(&error, renames(exchange))) << error.toStdString();
        EXPECT_EQ(contentsOf(place + QStringLiteral("/ours")), "third");
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("notes")});

        // Another program's folder came meanwhile: it stays as it is.
        StagedFile refused = stageFolder(place, "fourth");
        ASSERT_TRUE(FileAccess::removePath(place));
        putTheirs(place);
        EXPECT_FALSE(refused.commit(&error, renames(exchange)));
        EXPECT_EQ(error, place + QStringLiteral(" is not ours"));
        EXPECT_TRUE(refused.isNull());
        EXPECT_EQ(entries(place), QStringList{QStringLiteral("theirs")});
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("notes")});

        // A staged file that is never committed goes with its object.
        ASSERT_TRUE(FileAccess::removePath(place));
        stageFolder(place, "dropped");
        EXPECT_EQ(entries(dir.path()), QStringList());
    }
}

// Each rename that can fail on the way: the place keeps what it held, or
// what another program put there meanwhile, and nothing hidden is left.
TEST(StagedFile, AFailedCommitLeavesNothingHidden)
{
    const struct
    {
        const char *name;
        bool exchange;
        Step failing;
        int problem;
        bool theirsComes; // another program's folder comes just before the failing rename
        bool oldStays;    // the old folder is at the place afterwards
    } cases[] = {
        {"trading places fails", true, Step::Exchange, EIO, false, true},
        {"setting aside fails", false, Step::SetAside, EACCES, false, true},
        {"moving in fails, the old one goes back", false, Step::Move, EIO, false, true},
        // The old one cannot go back: it goes, as it would have.
        {"another folder comes before the move", false, Step::Move, 0, true, false},
        {"moving in and putting back fail", false, Step::PutBack, EIO, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString place = dir.filePath(QStringLiteral("notes"));
        ASSERT_TRUE(stageFolder(place, "old").commit());
        StagedFile staged = stageFolder(place, "new");
        QString error;
        bool failedMove = false;
        const bool committed = staged.commit(&error, renames(c.exchange, [&](Step step) {
            if (step == Step::Move && c.failing == Step::PutBack) {
                failedMove = true;
                return EIO;
            }
            if (step != c.failing)
                return 0;
            if (c.theirsComes)
                putTheirs(place);
            return c.problem;
        }));
        EXPECT_FALSE(committed);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(failedMove, c.failing == Step::PutBack);
        if (c.oldStays)
            EXPECT_EQ(contentsOf(place + QStringLiteral("/ours")), "old");
        else if (c.theirsComes)
            EXPECT_EQ(entries(place), QStringList{QStringLiteral("theirs")});
        else
            EXPECT_FALSE(QFile::exists(place));
        EXPECT_EQ(entries(dir.path()), c.oldStays || c.theirsComes ? QStringList{QStringLiteral("notes")}
                                                                     : QStringList());
    }
}

} // namespace
} // namespace tq
