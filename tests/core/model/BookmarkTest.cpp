#include "model/Bookmark.h"
#include "model/Config.h"

#include "LogCapture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tq;

TEST(Bookmark, RecordOfAPlaceResolvesToIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("repo"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto data = Bookmark::create(folder + QStringLiteral("/./"));
    ASSERT_TRUE(data);
    const auto resolved = Bookmark::resolve(*data);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->path, QDir::cleanPath(folder));
    EXPECT_FALSE(resolved->stale);

    // The same path now holds another folder: resolved, but stale. (The old
    // folder is moved away, not removed, so its inode cannot be reused.)
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-moved")));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto again = Bookmark::resolve(*data);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->stale);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    QString error;
    EXPECT_FALSE(Bookmark::resolve(*data, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Bookmark, ForeignDataResolvesToNoPlace)
{
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("book\0\0\0\0mark", 12), // as another system writes them
        QByteArray("{\"format\":\"org.tallyquill.bookmark\",\"path\":\"relative/path\"}"),
        QByteArray("{\"format\":\"org.tallyquill.bookmark\",\"path\":\"/tmp/../etc\"}"),
        QByteArray("{\"path\":\"/tmp\"}"),
    };
    for (const QByteArray &data : cases) {
        QString error;
        EXPECT_FALSE(Bookmark::resolve(data, &error)) << data.toHex().constData();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(Bookmark::create(QStringLiteral("/no/such/place/here")));
    EXPECT_EQ(Bookmark::describeData(QByteArray(12, 'x')), QStringLiteral("12 bytes"));
}

TEST(GitPath, NoFolderMeansNoneAndALogLine)
{
    test::LogCapture logs;
    Config config;
    EXPECT_FALSE(config.gitPath().has_value());
    EXPECT_EQ(logs.texts(QStringLiteral("Global"), LogLevel::Error),
              QStringList{QStringLiteral("🛑 Could not resolvingBookmarkData for GitCommits 0 bytes")});
}

TEST(GitPath, SetThenReadAndStoredBookmark)
{
    QTemporaryDir dir;
    const QString folder = QDir::cleanPath(dir.path());
    test::LogCapture logs;
    Config config;
    config.setGitPath(folder);
    EXPECT_TRUE(logs.contains(QStringLiteral("Global"), LogLevel::Debug,
                              QStringLiteral("Saved access security scoped resource for: ") + folder + QLatin1Char(' ')));
    logs.clear();
    EXPECT_EQ(config.gitPath(), folder);
    EXPECT_TRUE(logs.texts().isEmpty());

    // A configuration read from a file has only the bookmark.
    Config read(QStringLiteral("A"), QStringLiteral("T"), {}, QStringLiteral("S"), {}, {}, QStringLiteral("en"), {}, {},
                {}, config.bookmarkData(), 0);
    EXPECT_EQ(read.gitPath(), folder);

    // A folder that is gone: the previous folder and bookmark stay.
    const QByteArray before = config.bookmarkData();
    config.setGitPath(folder + QStringLiteral("/missing"));
    EXPECT_TRUE(logs.contains(QStringLiteral("Global"), LogLevel::Error,
                              QStringLiteral("🛑 Failed to save bookmark data for ") + folder + QStringLiteral("/missing")));
    EXPECT_EQ(config.bookmarkData(), before);
    EXPECT_EQ(config.gitPath(), folder);
}

TEST(GitPath, UnreadableFolderIsNotUsed)
{
    QTemporaryDir dir;
    const QString folder = QDir::cleanPath(dir.path()) + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto data = Bookmark::create(folder);
    ASSERT_TRUE(data);
    QFile::setPermissions(folder, QFileDevice::WriteOwner);
    if (QFileInfo(folder).isReadable())
        GTEST_SKIP() << "running with permissions that read everything";
    test::LogCapture logs;
    Config read(QStringLiteral("A"), QStringLiteral("T"), {}, QStringLiteral("S"), {}, {}, QStringLiteral("en"), {}, {},
                {}, *data, 0);
    EXPECT_FALSE(read.gitPath().has_value());
    EXPECT_TRUE(logs.contains(QStringLiteral("Global"), LogLevel::Error,
                              QStringLiteral("🛑 Could not start accessing GitCommits security scoped resource: ") + folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
