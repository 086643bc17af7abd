/*
 * Tests a store that keeps bookmark records keyed by path in a settings file of its own and
 * resolves URLs back through those records. Each test gets one temporary folder for the files it
 * creates and another for the settings file, so entries never carry over between tests. The tests
 * act on the store, then read the raw record back and resolve it with Bookmark to see whether it
 * is stale. Swapping a file in through a rename is how a test makes an existing record stale. Log
 * output is captured to check what the store reports and at which level.
 */
#include "model/Bookmark.h"
#include "platform/UserDefaults.h"
#include "publish/BookmarkStore.h"

#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::test;

namespace {

// Log category that the store's messages are filed under; used to filter what LogCapture returns.
const QString kGlobal = QStringLiteral("Global");

// Fields are initialised in declaration order: settings must exist before settingsFile is built
// from its path, and settingsFile before store. Reordering them would hand the store a path taken
// from a folder that does not exist yet.
class BookmarkStoreTest : public ::testing::Test
{
protected:
    // Absolute path of `name` inside the test folder. A name with slashes gives a nested path,
    // whose folders a test must create first with mkpath.
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // Creates or truncates the file. A failed open, such as when its folder is missing, fails the
    // test, but the ASSERT returns only from this helper, not from the calling test.
    void touch(const QString &name, const QByteArray &bytes = "x")
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Puts another file at the same path: the place's identity changes.
    void replace(const QString &name)
    {
        // The new content is written under a sibling name so that the final rename puts a
        // different file at the path instead of rewriting the same one. The original is removed
        // first because QFile::rename does not overwrite an existing target.
        touch(name + QStringLiteral(".new"), "new");
        ASSERT_TRUE(QFile::remove(path(name)));
        ASSERT_TRUE(QFile::rename(path(name + QStringLiteral(".new")), path(name)));
    }

    QTemporaryDir dir;
    QTemporaryDir settings;
    QString settingsFile = QDir(settings.path()).filePath(QStringLiteral("Bookmarks.conf"));
    // Built from settingsFile, so a second BookmarkStore on the same file sees the same entries.
    BookmarkStore store{settingsFile};
};

} // namespace

// A URL with no entry resolves to itself. The name contains a space, so the expected log line
// shows that the store logs the local path, not the percent-encoded URL.
TEST_F(BookmarkStoreTest, PathWithoutEntryComesBackUnchanged)
{
    const QUrl url = QUrl::fromLocalFile(path(QStringLiteral("never chosen.md")));
    LogCapture log;
    const BookmarkStore::Resolution resolution = store.getStoredUrl(url);
    ASSERT_TRUE(resolution.ok());
    EXPECT_EQ(*resolution.url, url);
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("getStoredUrl ") + path(QStringLiteral("never chosen.md"))});
}

// No URL at all is a failure, and the returned error text is exactly the single Error-level line
// logged under Global.
TEST_F(BookmarkStoreTest, AbsentUrlIsAnError)
{
    LogCapture log;
    const BookmarkStore::Resolution resolution = store.getStoredUrl(std::nullopt);
    EXPECT_FALSE(resolution.ok());
    EXPECT_EQ(resolution.error, QStringLiteral("🛑 Could not start accessing security scoped resource getStoredUrl (nil)"));
    EXPECT_EQ(log.texts(kGlobal, LogLevel::Error),
              QStringList{QStringLiteral("🛑 Could not start accessing security scoped resource getStoredUrl (nil)")});
}

// A freshly saved file resolves with no Info message and logs its start of access at Debug level.
// After the file is replaced, the record is stale: the lookup still succeeds, logs the renewal
// once, and stores different bytes that resolve as not stale.
TEST_F(BookmarkStoreTest, EntryResolvesAndStaleOneIsRenewedUnderTheAskedPath)
{
    touch(QStringLiteral("notes.md"));
    ASSERT_TRUE(store.save(path(QStringLiteral("notes.md"))));
    // Keeps the first record's bytes so the test can prove that the renewal wrote a new record.
    const QByteArray first = *store.entry(path(QStringLiteral("notes.md")));

    LogCapture log;
    BookmarkStore::Resolution resolution = store.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("notes.md"))));
    ASSERT_TRUE(resolution.ok());
    EXPECT_EQ(resolution.url->toLocalFile(), path(QStringLiteral("notes.md")));
    EXPECT_EQ(log.texts(kGlobal, LogLevel::Info), QStringList());
    EXPECT_TRUE(log.contains(kGlobal, LogLevel::Debug,
                             QStringLiteral("🛡️ startAccessingSecurityScopedResource(") + path(QStringLiteral("notes.md")) + QLatin1Char(')')));

    replace(QStringLiteral("notes.md"));
    // Cleared so that only the messages from the second lookup are compared.
    log.clear();
    resolution = store.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("notes.md"))));
    ASSERT_TRUE(resolution.ok());
    EXPECT_EQ(log.texts(kGlobal, LogLevel::Info), QStringList{QStringLiteral("Bookmark is stale. renewing.")});
    const QByteArray renewed = *store.entry(path(QStringLiteral("notes.md")));
    EXPECT_NE(renewed, first);
    ASSERT_TRUE(Bookmark::resolve(renewed));
    EXPECT_FALSE(Bookmark::resolve(renewed)->stale);

    // A stale record found under another path is renewed under the path asked for.
    touch(QStringLiteral("other.md"));
    // setEntry files a record made for other.md under the key alias.md, so the key and the
    // record's target differ.
    store.setEntry(path(QStringLiteral("alias.md")), *Bookmark::create(path(QStringLiteral("other.md"))));
    replace(QStringLiteral("other.md"));
    resolution = store.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("alias.md"))));
    ASSERT_TRUE(resolution.ok());
    // The result follows the record to other.md, but the renewed record is stored under alias.md
    // and no entry appears under other.md.
    EXPECT_EQ(resolution.url->toLocalFile(), path(QStringLiteral("other.md")));
    EXPECT_FALSE(Bookmark::resolve(*store.entry(path(QStringLiteral("alias.md"))))->stale);
    EXPECT_EQ(store.entry(path(QStringLiteral("other.md"))), std::nullopt);
}

// Bytes that Bookmark cannot resolve make the lookup fail with a message, and the entry is kept
// unchanged rather than removed.
TEST_F(BookmarkStoreTest, UnresolvableEntryIsAnErrorAndStays)
{
    const QByteArray foreign("bookmark data from another system");
    store.setEntry(path(QStringLiteral("x.md")), foreign);
    const BookmarkStore::Resolution resolution = store.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("x.md"))));
    EXPECT_FALSE(resolution.ok());
    EXPECT_FALSE(resolution.error.isEmpty());
    EXPECT_EQ(store.entry(path(QStringLiteral("x.md"))), foreign);

    // A chosen file whose folder was deleted since.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("gone"))));
    touch(QStringLiteral("gone/notes.md"));
    ASSERT_TRUE(store.save(path(QStringLiteral("gone/notes.md"))));
    const QByteArray before = *store.entry(path(QStringLiteral("gone/notes.md")));
    // Deleting the folder makes the saved record unresolvable. The entry must still match the
    // saved bytes exactly afterwards.
    ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());
    EXPECT_FALSE(store.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("gone/notes.md")))).ok());
    EXPECT_EQ(store.entry(path(QStringLiteral("gone/notes.md"))), before);
}

// "b" and "b/" are saved as two separate keys, so keys are kept exactly as given. paths() has no
// guaranteed order, so both lists are sorted before comparing.
TEST_F(BookmarkStoreTest, EntriesAreKeptWholeAndApartFromUserDefaults)
{
    touch(QStringLiteral("a"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("b/c"))));
    const QStringList paths{path(QStringLiteral("a")), path(QStringLiteral("b")), path(QStringLiteral("b/c")),
                            path(QStringLiteral("b")) + QLatin1Char('/')};
    for (const QString &p : paths)
        ASSERT_TRUE(store.save(p)) << p.toStdString();
    QStringList stored = store.paths();
    stored.sort();
    QStringList expected = paths;
    expected.sort();
    EXPECT_EQ(stored, expected);

    // A path that reads like a user default does not touch it, nor the other way round.
    UserDefaults::standard().setLastUsedPanel(3);
    store.setEntry(QStringLiteral("lastUsedPanel"), QByteArray("data"));
    store.setEntry(QStringLiteral("/lastUsedPanel"), QByteArray("data"));
    EXPECT_EQ(UserDefaults::standard().lastUsedPanel(), 3);
    EXPECT_NE(QSettings(settingsFile, QSettings::IniFormat).fileName(), UserDefaults::standard().fileName());

    // The store is read back from its file by a new store.
    BookmarkStore again(settingsFile);
    EXPECT_EQ(again.entry(QStringLiteral("/lastUsedPanel")), QByteArray("data"));
    EXPECT_EQ(again.entry(path(QStringLiteral("b/c"))), store.entry(path(QStringLiteral("b/c"))));
}

// Saving the same path again after its file was replaced leaves one entry, and that entry is
// fresh. A save of a missing file returns false, fills the error and adds no entry.
TEST_F(BookmarkStoreTest, LaterChoiceOfTheSamePathReplacesTheEntry)
{
    touch(QStringLiteral("shared.md"));
    ASSERT_TRUE(store.save(path(QStringLiteral("shared.md"))));
    replace(QStringLiteral("shared.md"));
    ASSERT_TRUE(store.save(path(QStringLiteral("shared.md"))));
    EXPECT_EQ(store.paths().size(), 1);
    EXPECT_FALSE(Bookmark::resolve(*store.entry(path(QStringLiteral("shared.md"))))->stale);

    QString error;
    EXPECT_FALSE(store.save(path(QStringLiteral("no such file")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store.paths().size(), 1);
}

// One folder and one file are saved, and one path is granted for this run only, although nothing
// exists there yet.
TEST_F(BookmarkStoreTest, ChosenDestinations)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder/deeper"))));
    touch(QStringLiteral("file.md"));
    ASSERT_TRUE(store.save(path(QStringLiteral("folder"))));
    ASSERT_TRUE(store.save(path(QStringLiteral("file.md"))));
    store.grantForThisRun(path(QStringLiteral("new/picked.md")));

    // Only files directly inside a chosen folder are covered, not files in deeper folders. Paths
    // containing ".." are compared by where they lead, so folder/../file.md counts as file.md.
    // Relative and empty paths are never chosen.
    const struct
    {
        QString path;
        bool chosen;
    } cases[] = {
        {path(QStringLiteral("file.md")), true},            // its own entry
        {path(QStringLiteral("folder/any.md")), true},      // directly in a chosen folder
        {path(QStringLiteral("folder/deeper/any.md")), false},
        {path(QStringLiteral("folder/../file.md")), true},
        {path(QStringLiteral("folder/../other.md")), false},
        {path(QStringLiteral("new/picked.md")), true},      // picked in a dialog during this run
        {path(QStringLiteral("other.md")), false},
        // A chosen folder covers its files, never itself as a file.
        {path(QStringLiteral("folder")), false},
        {path(QStringLiteral("folder/.")), false},
        {QStringLiteral("relative.md"), false},
        {QString(), false},
    };
    // The path is streamed into the failure message so that a failure names the case that broke.
    for (const auto &c : cases)
        EXPECT_EQ(store.isChosenDestination(c.path), c.chosen) << c.path.toStdString();

    // A chosen folder that is gone no longer covers its files.
    ASSERT_TRUE(QDir(path(QStringLiteral("folder"))).removeRecursively());
    // After the chosen folder is deleted, the same path that passed in the table no longer counts
    // as chosen.
    EXPECT_FALSE(store.isChosenDestination(path(QStringLiteral("folder/any.md"))));
}

// noteRewritten after a replacement refreshes the stale record. For a path with no entry, it
// creates none.
TEST_F(BookmarkStoreTest, RewritingAChosenFileKeepsItsEntryFresh)
{
    touch(QStringLiteral("notes.md"));
    ASSERT_TRUE(store.save(path(QStringLiteral("notes.md"))));
    replace(QStringLiteral("notes.md"));
    store.noteRewritten(path(QStringLiteral("notes.md")));
    EXPECT_FALSE(Bookmark::resolve(*store.entry(path(QStringLiteral("notes.md"))))->stale);

    store.noteRewritten(path(QStringLiteral("unknown.md")));
    EXPECT_EQ(store.entry(path(QStringLiteral("unknown.md"))), std::nullopt);
}

// rememberChosenFile accepts a file that does not exist yet. A restarted store counts it as chosen
// and resolves it to the same URL, before the file is written and again after it is deleted.
TEST_F(BookmarkStoreTest, AChosenFileIsKeptBeforeItExistsAndAfterItIsGone)
{
    // Chosen in a save dialog, not written yet: kept across a restart.
    ASSERT_TRUE(store.rememberChosenFile(path(QStringLiteral("later.md"))));
    {
        // The inner scope destroys this store before the first one is used again.
        BookmarkStore restarted(settingsFile);
        EXPECT_TRUE(restarted.isChosenDestination(path(QStringLiteral("later.md"))));
        const BookmarkStore::Resolution resolution =
            restarted.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("later.md"))));
        ASSERT_TRUE(resolution.ok()) << resolution.error.toStdString();
        EXPECT_EQ(*resolution.url, QUrl::fromLocalFile(path(QStringLiteral("later.md"))));
    }
    // Once written, the record follows the file.
    touch(QStringLiteral("later.md"));
    store.noteRewritten(path(QStringLiteral("later.md")));
    EXPECT_FALSE(Bookmark::resolve(*store.entry(path(QStringLiteral("later.md"))))->stale);

    // The user deletes the file: it can be written anew.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("later.md"))));
    BookmarkStore restarted(settingsFile);
    EXPECT_TRUE(restarted.isChosenDestination(path(QStringLiteral("later.md"))));
    EXPECT_TRUE(restarted.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("later.md")))).ok());

    // A file in a folder that does not exist cannot be kept.
    QString error;
    EXPECT_FALSE(store.rememberChosenFile(path(QStringLiteral("missing/x.md")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store.entry(path(QStringLiteral("missing/x.md"))), std::nullopt);
}

// A remembered file that is gone still counts only while its place is empty. A deleted folder, or
// a symbolic link at the path, even one that leads nowhere, makes it neither chosen nor
// resolvable.
TEST_F(BookmarkStoreTest, AGoneFileCountsOnlyWhileNothingElseIsInItsPlace)
{
    // away.md is never created, so the link made below points at nothing, in a folder outside the
    // test folder.
    QTemporaryDir outside;
    const QString away = QDir(outside.path()).filePath(QStringLiteral("away.md"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));

    // Its folder is gone.
    ASSERT_TRUE(store.rememberChosenFile(path(QStringLiteral("sub/notes.md"))));
    ASSERT_TRUE(QDir(path(QStringLiteral("sub"))).removeRecursively());
    EXPECT_FALSE(store.isChosenDestination(path(QStringLiteral("sub/notes.md"))));
    EXPECT_FALSE(store.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("sub/notes.md")))).ok());

    // A link that leads elsewhere, even to nothing, now stands in its place.
    touch(QStringLiteral("linked.md"));
    ASSERT_TRUE(store.rememberChosenFile(path(QStringLiteral("linked.md"))));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("linked.md"))));
    // Creates a symbolic link at the chosen path whose target is away.
    ASSERT_TRUE(QFile::link(away, path(QStringLiteral("linked.md"))));
    EXPECT_FALSE(store.isChosenDestination(path(QStringLiteral("linked.md"))));
    EXPECT_FALSE(store.getStoredUrl(QUrl::fromLocalFile(path(QStringLiteral("linked.md")))).ok());
    // Nor can such a link be chosen as a file that does not exist yet.
    EXPECT_FALSE(store.rememberChosenFile(path(QStringLiteral("linked.md"))));
}
