#include "platform/FileAccess.h"

#include <QDir>
#include <QFile>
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
