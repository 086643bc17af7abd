#include "platform/FileAccess.h"
#include "platform/LateClose.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tq {
namespace {

using FileAccess::Links;

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

TEST(FileAccess, ReadsOnlyRegularFilesOfTheirSize)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file.rtf"));
    writeFile(file, "{\\rtf1 x}");
    const QString link = dir.filePath(QStringLiteral("link.rtf"));
    ASSERT_TRUE(QFile::link(file, link));
    // A FIFO without a writer: opening it for reading the usual way waits.
    const QString pipe = dir.filePath(QStringLiteral("pipe.rtf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString linkToPipe = dir.filePath(QStringLiteral("link-to-pipe.rtf"));
    ASSERT_TRUE(QFile::link(pipe, linkToPipe));

    struct Case {
        QString path;
        Links links;
        qint64 maxSize;
        bool read;
    };
    const Case cases[] = {
        {file, Links::Refuse, 9, true},
        {file, Links::Refuse, 8, false},
        {link, Links::Follow, 9, true},
        {link, Links::Refuse, 9, false},
        {pipe, Links::Follow, 9, false},
        {linkToPipe, Links::Follow, 9, false},
        {dir.path(), Links::Follow, 9, false},
        {dir.filePath(QStringLiteral("missing")), Links::Follow, 9, false},
        {QStringLiteral("/dev/zero"), Links::Follow, 9, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.links == Links::Refuse ? " refusing links" : ""));
        QString error;
        const std::optional<QByteArray> data = FileAccess::readRegularFile(c.path, c.maxSize, c.links, &error);
        EXPECT_EQ(data.has_value(), c.read);
        if (data)
            EXPECT_EQ(*data, QByteArray("{\\rtf1 x}"));
        else
            EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(FileAccess::mayReplaceFile(file));
    EXPECT_TRUE(FileAccess::mayReplaceFile(dir.filePath(QStringLiteral("missing"))));
    for (const QString &path : {link, pipe, dir.path()})
        EXPECT_FALSE(FileAccess::mayReplaceFile(path)) << path.toStdString();
}

TEST(FileAccess, RemovingAFolderRemovesItsLinksNotWhatTheyLeadTo)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(outside + QStringLiteral("/kept.txt"), "kept");
    const QString folder = dir.filePath(QStringLiteral("package.rtfd"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/TXT.rtf"), "{\\rtf1 }");
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/linked-folder")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/kept.txt"), folder + QStringLiteral("/linked-file")));

    EXPECT_TRUE(FileAccess::removePath(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/kept.txt")));

    // A link to a folder goes itself.
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_TRUE(FileAccess::removePath(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/kept.txt")));
}

} // namespace
} // namespace tq

namespace tq {
namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(FileAccess, ReplacingAFilePutsTheWholeNewOneInPlaceWithTheOldPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.md"));

    // A new file gets what the umask leaves of rw for all.
    const mode_t mask = ::umask(022);
    QString error;
    ASSERT_TRUE(FileAccess::replaceFile(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(contentsOf(path), "first");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode_t(0644));

    // A replaced file keeps its permissions, and an empty text empties it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QByteArray large(3'000'000, 'y');
    ASSERT_TRUE(FileAccess::replaceFile(path, large, &error)) << error.toStdString();
    EXPECT_EQ(contentsOf(path), large);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode_t(0640));
    ASSERT_TRUE(FileAccess::replaceFile(path, QByteArray(), &error));
    EXPECT_EQ(contentsOf(path), QByteArray());
    ::umask(mask);

    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("notes.md")});
}

TEST(FileAccess, OnlyFilesAreReplacedAndAFailureLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.md"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    const QString target = dir.filePath(QStringLiteral("target.md"));
    writeFile(target, "target");
    const QString link = dir.filePath(QStringLiteral("link.md"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString fifo = dir.filePath(QStringLiteral("fifo.md"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const QString &path : {folder, link, fifo, dir.filePath(QStringLiteral("missing/notes.md"))}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(FileAccess::replaceFile(path, "new", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inner")).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentsOf(target), "target");
    EXPECT_EQ(FileAccess::kindAt(fifo), FileAccess::Kind::Other);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              4);
}

// The files under `folder` that this process has open, whose names may be
// gone ("... (deleted)").
QStringList openFilesUnder(const QString &folder)
{
    QStringList open;
    QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString target = QFile::symLinkTarget(it.next());
        if (target.startsWith(folder))
            open.append(target);
    }
    return open;
}

TEST(FileAccess, TheStorageOfReplacedAndRemovedFilesIsGivenBackLater)
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QByteArray large(2'000'000, 'z');
    const QString path = dir.filePath(QStringLiteral("notes.html"));
    for (const QByteArray &text : {large, QByteArray("small"), large, large}) {
        QString error;
        ASSERT_TRUE(FileAccess::replaceFile(path, text, &error)) << error.toStdString();
        EXPECT_EQ(contentsOf(path), text);
    }

    // A file, and a folder of large files with a link to one outside it.
    const QString file = dir.filePath(QStringLiteral("old.rtf"));
    writeFile(file, large);
    const QString folder = dir.filePath(QStringLiteral("old.rtfd"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    writeFile(folder + QStringLiteral("/TXT.rtf"), large);
    writeFile(folder + QStringLiteral("/inner/picture.png"), large);
    const QString kept = outside.filePath(QStringLiteral("kept.png"));
    writeFile(kept, large);
    ASSERT_TRUE(QFile::link(kept, folder + QStringLiteral("/link.png")));
    EXPECT_TRUE(FileAccess::removePath(file));
    EXPECT_TRUE(FileAccess::removePath(folder));

    // The names are gone at once, what they led to stays, and once the
    // storage is given back no handle is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("notes.html")});
    EXPECT_EQ(contentsOf(kept), large);
    LateClose::waitForAll();
    EXPECT_EQ(openFilesUnder(dir.path()), QStringList());
    EXPECT_EQ(openFilesUnder(outside.path()), QStringList());
}

// Places inside others are known where the file system leads the paths,
// through linked folders too, and names that differ only in case count as
// one; another way to the same place is not inside it.
TEST(FileAccess, KnowsAPathInsideAnotherWhereTheFileSystemLeadsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("real/notes.rtfd"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real/notes.rtfd")), dir.filePath(QStringLiteral("package"))));
    const auto at = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
    const struct
    {
        const char *first;
        const char *second;
        bool inside;
    } cases[] = {
        {"real/notes.rtfd", "real/notes.rtfd/notes.md", true},
        {"real/notes.rtfd", "link/notes.rtfd/notes.md", true},
        {"link/notes.rtfd", "package/notes.md", true},
        {"real/new.rtfd", "link/new.rtfd/notes.md", true}, // a package not yet written
        {"missing/new.rtfd", "missing/new.rtfd/notes.md", true},
        {"real/Notes.RTFD", "link/notes.rtfd/notes.md", true},
        {"real/notes.rtfd", "link/notes.rtfd", false},
        {"real/notes.md", "link/notes.md", false},
        {"real/notes.rtfd", "real/notes.rtfd2/notes.md", false},
        {"real/notes.md", "real/other.md", false},
        {"real/a.md", "link/b.md", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        EXPECT_EQ(FileAccess::anyInsideAnother({at(c.first), at(c.second)}), c.inside);
        EXPECT_EQ(FileAccess::anyInsideAnother({at(c.second), at(c.first)}), c.inside);
        EXPECT_EQ(FileAccess::anyInsideAnother({at("elsewhere.md"), at(c.first), at("more.md"), at(c.second)}),
                  c.inside);
    }
    EXPECT_FALSE(FileAccess::anyInsideAnother({}));
    EXPECT_FALSE(FileAccess::anyInsideAnother({at("real/notes.rtfd")}));
}

} // namespace
} // namespace tq
