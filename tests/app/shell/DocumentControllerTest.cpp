/*
 * Exercises the document controller against files in a temporary folder: opening, saving,
 * reverting, closing and quitting, autosave into the recovery store, and the recovery offer after
 * a crashed session. Each test sets the answers of the fixture's scripted dialogs before the call
 * that will ask. It then checks the windows, the bytes on disk, and the questions and messages
 * those dialogs recorded. The fake documents write their contents as "doc:" followed by their
 * name, so a file's bytes show which document state reached it. Several tests pump the event loop
 * so deferred deletes, autosave timers, background writes and change notices on disk can run.
 */
#include "ShellFixture.h"

#include "shell/DocumentWindow.h"
#include "shell/RecentFiles.h"
#include "shell/RecoveryStore.h"

#include "platform/BufferPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#include <sys/wait.h>
#include <unistd.h>

namespace tq::test {
namespace {

// Adds a per-test temporary folder for the documents the tests write, with helpers to write and
// read files there.
class DocumentControllerTest : public ShellFixture
{
protected:
    // Opening with WriteOnly truncates, so this also replaces a file another test step wrote. A
    // failed open is recorded as a test failure, but the path is still returned.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }
    // Returns an empty array when the file can't be opened, so a missing file compares equal to an
    // empty one.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deleted together with its contents when the fixture ends.
    QTemporaryDir files;
};

// Opening through the panel loads the document and titles the window with the file name. It also
// makes the path the only recent file and fills the recent submenu. Opening the same path again
// returns the existing window rather than a second one.
TEST_F(DocumentControllerTest, OpenShowsTheFileAndRaisesAnOpenOne)
{
    const QString path = writeFile(QStringLiteral("product.tallyquill"), "doc:product");
    dialogs.openAnswer = path;
    DocumentWindow *window = controller->openDocument();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(documentOf(window)->name, QStringLiteral("product"));
    // The [*] placeholder is where Qt puts the modified mark in a window title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("product.tallyquill[*] — Tallyquill"));
    EXPECT_EQ(documentOf(window)->documentUrl, QUrl::fromLocalFile(path));
    EXPECT_EQ(controller->recentFiles().files(), QStringList{path});
    // The recent submenu is found by object name under the first of the controller's menus.
    QMenu *recent = controller->menuCommands().menus().first()->findChild<QMenu *>(QStringLiteral("recentMenu"));
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isEnabled());
    EXPECT_EQ(recent->actions().first()->text(), QStringLiteral("product.tallyquill"));
    EXPECT_EQ(controller->openFile(path), window);
    EXPECT_EQ(controller->windows().size(), 1);
}

// Neither an unparsable file nor a missing one opens a window or enters the recent list. Each
// failure records one message, made of title, text and detail joined by " | ".
TEST_F(DocumentControllerTest, BrokenOrMissingFilesShowTheErrorAndOpenNothing)
{
    const QString broken = writeFile(QStringLiteral("broken.tallyquill"), "garbage");
    EXPECT_EQ(controller->openFile(broken), nullptr);
    EXPECT_EQ(controller->openFile(files.filePath(QStringLiteral("gone.tallyquill"))), nullptr);
    EXPECT_TRUE(controller->windows().isEmpty());
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Open Document | The document “broken.tallyquill” could not be opened. | The data isn’t in "
                           "the correct format.",
                           "Open Document | The document “gone.tallyquill” could not be opened. | The file doesn’t "
                           "exist."}));
    EXPECT_TRUE(controller->recentFiles().files().isEmpty());
}

// A window without a file asks for a path on its first save, and adds the .tallyquill extension
// when the answer has none. The next save reuses that path.
TEST_F(DocumentControllerTest, SaveAsThenSaveWritesTheFileAndClearsTheEditedMark)
{
    DocumentWindow *window = controller->newDocument();
    window->document()->sendEdit();
    dialogs.saveAnswer = files.filePath(QStringLiteral("saved")); // no extension: one is added
    ASSERT_TRUE(controller->save(window));
    const QString path = files.filePath(QStringLiteral("saved.tallyquill"));
    EXPECT_EQ(contents(path), QByteArray("doc:new1"));
    EXPECT_FALSE(window->isEdited());
    EXPECT_EQ(window->filePath(), path);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("saved.tallyquill[*] — Tallyquill"));
    EXPECT_EQ(documentOf(window)->documentUrl, QUrl::fromLocalFile(path));

    // Save goes to the same file without asking.
    documentOf(window)->name = QStringLiteral("changed");
    window->document()->sendEdit();
    // With no answer scripted, a second save panel would be cancelled, so a successful save here
    // proves no panel was shown, and only one suggested path is recorded.
    dialogs.saveAnswer.clear();
    ASSERT_TRUE(controller->save(window));
    EXPECT_EQ(contents(path), QByteArray("doc:changed"));
    EXPECT_EQ(dialogs.suggestedPaths.size(), 1);
}

// A failing document write leaves the old bytes on disk and the window still edited. It records
// exactly one message ending with the document's error text.
TEST_F(DocumentControllerTest, AFailedWriteKeepsTheFileAndTheEditedMark)
{
    const QString path = writeFile(QStringLiteral("keep.tallyquill"), "doc:keep");
    DocumentWindow *window = controller->openFile(path);
    // With this set, the fake document's write fails with the text "disk full", as both this test
    // and the autosave test below expect.
    documentOf(window)->failWrite = true;
    window->document()->sendEdit();
    EXPECT_FALSE(controller->save(window));
    EXPECT_TRUE(window->isEdited());
    EXPECT_EQ(contents(path), QByteArray("doc:keep"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().endsWith(QStringLiteral("disk full")));
}

// Revert is enabled for an edited document that has a file. A declined confirmation returns false
// and changes nothing. An accepted one reloads the saved bytes, clears the edited mark and hooks
// the window to the new document's edits.
TEST_F(DocumentControllerTest, RevertReadsTheSavedVersion)
{
    const QString path = writeFile(QStringLiteral("r.tallyquill"), "doc:saved");
    DocumentWindow *window = controller->openFile(path);
    documentOf(window)->name = QStringLiteral("edited");
    window->document()->sendEdit();
    EXPECT_TRUE(controller->menuCommands().action(QStringLiteral("revertDocument"))->isEnabled());

    dialogs.revertReply = false;
    EXPECT_FALSE(controller->revert(window));
    EXPECT_EQ(documentOf(window)->name, QStringLiteral("edited"));

    dialogs.revertReply = true;
    EXPECT_TRUE(controller->revert(window));
    EXPECT_EQ(documentOf(window)->name, QStringLiteral("saved"));
    EXPECT_FALSE(window->isEdited());
    // The window follows the new document.
    window->document()->sendEdit();
    EXPECT_TRUE(window->isEdited());
}

TEST_F(DocumentControllerTest, ClosingAnEditedWindowAsks)
{
    DocumentWindow *window = controller->newDocument();
    // Tracks the window's deletion, which happens through a deferred delete after the close.
    QPointer<DocumentWindow> guard(window);
    window->document()->sendEdit();

    // Cancel keeps the window open and records one question naming the document.
    dialogs.saveReply = UserDialogs::SaveAnswer::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.saveQuestions, QStringList{"Untitled"});

    // Save, but the save panel is cancelled: the window stays.
    dialogs.saveReply = UserDialogs::SaveAnswer::Save;
    // No save answer is scripted yet, so the panel is cancelled and the close is refused.
    EXPECT_FALSE(window->close());

    dialogs.saveAnswer = files.filePath(QStringLiteral("closing.tallyquill"));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(contents(dialogs.saveAnswer), QByteArray("doc:new1"));
    // Flushes the pending deferred deletes so the guard can see the window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(controller->focusedWindow(), nullptr);

    DocumentWindow *other = controller->newDocument();
    other->document()->sendEdit();
    // Discard closes without writing, leaving the controller with no windows.
    dialogs.saveReply = UserDialogs::SaveAnswer::Discard;
    EXPECT_TRUE(other->close());
    EXPECT_TRUE(controller->windows().isEmpty());
}

// The memory kept for the next publishing run stays while a document is
// open, and goes once the last one is gone.
TEST_F(DocumentControllerTest, TheLastDocumentGoneLetsTheBufferPoolsGo)
{
    BufferPool<QByteArray, DocumentControllerTest> &pool = BufferPool<QByteArray, DocumentControllerTest>::standard();
    QByteArray buffer;
    buffer.reserve(256 * 1024);
    // A 256 KiB buffer given to the pool makes keptBytes nonzero before any window opens.
    pool.give(std::move(buffer));
    DocumentWindow *first = controller->newDocument();
    DocumentWindow *second = controller->newDocument();

    EXPECT_TRUE(first->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Even after the first close's events have run, the second document still holds the pool's
    // memory.
    QCoreApplication::processEvents();
    EXPECT_GT(pool.keptBytes(), 0);

    // Well within the time after which the pools let go by themselves.
    EXPECT_TRUE(second->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the last close, the pool must reach zero within two seconds, which qWaitFor polls
    // while running events.
    EXPECT_TRUE(QTest::qWaitFor([&pool] { return pool.keptBytes() == 0; }, 2000));
}

// With one clean and one edited window and Cancel scripted, quit returns false. Only the edited
// window remains, so the clean one was closed.
TEST_F(DocumentControllerTest, QuitStopsAtTheFirstCancel)
{
    DocumentWindow *clean = controller->newDocument();
    DocumentWindow *edited = controller->newDocument();
    edited->document()->sendEdit();
    Q_UNUSED(clean);
    dialogs.saveReply = UserDialogs::SaveAnswer::Cancel;
    EXPECT_FALSE(controller->quit());
    EXPECT_EQ(controller->windows(), QList<DocumentWindow *>{edited});
}

TEST_F(DocumentControllerTest, EditedDocumentsAreAutosavedAndOfferedAfterACrash)
{
    const QString path = writeFile(QStringLiteral("crash.tallyquill"), "doc:before");
    // A session that crashes: a child process writes two copies and ends
    // without cleaning up, leaving its lock behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The store is never deleted, and _exit skips destructors and exit handlers, so the lock
        // and both copies stay as a crash would leave them.
        auto *crashed = new RecoveryStore(recoveryDir.path());
        // One copy belongs to the existing file and one to an untitled document with an empty
        // path.
        const bool ok = crashed->write(QStringLiteral("a"), path, QStringLiteral("crash.tallyquill"), "doc:unsaved")
                        && crashed->write(QStringLiteral("b"), QString(), QStringLiteral("Untitled"), "doc:fresh");
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must both exit normally and return 0, so a failed write in the child fails the
    // test here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(QDir(recoveryDir.path()).entryList({QStringLiteral("*.lock")}).size(), 1);

    // Both copies of the dead session count as orphans for this process's store.
    EXPECT_EQ(controller->recoveryStore().orphans().size(), 2);

    // Later asks once, opens nothing and leaves the orphans for the next offer, as the Recover
    // pass below shows.
    dialogs.recoveryReply = UserDialogs::RecoveryAnswer::Later;
    controller->offerRecovery();
    EXPECT_TRUE(controller->windows().isEmpty());
    ASSERT_EQ(dialogs.recoveryQuestions.size(), 1);

    dialogs.recoveryReply = UserDialogs::RecoveryAnswer::Recover;
    controller->offerRecovery();
    // Recover opens one edited window per copy. The copy with a path gets that path, the untitled
    // one gets none, and the original file keeps its bytes.
    ASSERT_EQ(controller->windows().size(), 2);
    QStringList names;
    for (DocumentWindow *window : controller->windows()) {
        // Pairs each document name with its window path, then sorts them so the check does not
        // depend on window order.
        names.append(documentOf(window)->name + QLatin1Char('@') + window->filePath());
        EXPECT_TRUE(window->isEdited());
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"fresh@", "unsaved@" + path}));
    EXPECT_EQ(contents(path), QByteArray("doc:before"));
    // Taken over: not offered again.
    EXPECT_TRUE(controller->recoveryStore().orphans().isEmpty());
}

TEST_F(DocumentControllerTest, AutosaveWritesARecoveryCopyUntilSaved)
{
    DocumentWindow *window = controller->newDocument();
    window->document()->sendEdit();
    // Counts the .tallyquill copies in the first session folder under the recovery directory, or 0
    // when no session folder exists.
    const auto copies = [&]() {
        return QDir(recoveryDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()
                   ? 0
                   : QDir(recoveryDir.filePath(QDir(recoveryDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first()))
                         .entryList({QStringLiteral("*.tallyquill")})
                         .size();
    };
    EXPECT_EQ(copies(), 0);
    // A live session's copies are not orphans.
    QDeadlineTimer deadline(int(DocumentController::autosaveDelay * 1000) + 5000);
    // Waits for the autosave delay, converted from seconds to milliseconds, plus five seconds of
    // slack. Events keep running so the timer and the write can complete.
    while (copies() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(copies(), 1);
    // The copy exists, yet it belongs to this live session and so is not offered as an orphan.
    EXPECT_TRUE(controller->recoveryStore().orphans().isEmpty());
    dialogs.saveAnswer = files.filePath(QStringLiteral("done.tallyquill"));
    ASSERT_TRUE(controller->save(window));
    // Saving removes the recovery copy again.
    EXPECT_EQ(copies(), 0);
}

// Processes events until `done` or `milliseconds` have passed.
template<class Condition>
bool waitFor(Condition done, int milliseconds = 5000)
{
    // done is checked once more after the loop, so a condition met on the last pass still returns
    // true. A condition that never holds turns this into a plain pause of the given length.
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Uses a RecoveryStore on its own folder, without the fixture. Its content producers block on a
// semaphore, so the test decides when each background write may finish.
TEST(RecoveryStoreTest, CopiesAreWrittenOffTheCallersThreadInOrderAndNeverOutliveTheirRemoval)
{
    QTemporaryDir root;
    RecoveryStore store(root.path());
    // Searches every session folder under root for the id's copy and returns its bytes, or an
    // empty array when there is none.
    const auto copy = [&](const QString &id) {
        for (const QString &session : QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile file(root.filePath(session + QLatin1Char('/') + id + QStringLiteral(".tallyquill")));
            if (file.open(QIODevice::ReadOnly))
                return file.readAll();
        }
        return QByteArray();
    };
    QThread *const caller = QThread::currentThread();
    QSemaphore go;
    std::atomic<bool> elsewhere = false;
    // Builds a producer that records whether it runs off the calling thread, then blocks until the
    // test releases the semaphore once. The data is captured by value and the rest by reference.
    const auto blocked = [&](const QByteArray &data) {
        return [&, data](QString *) {
            elsewhere = QThread::currentThread() != caller;
            go.acquire();
            return data;
        };
    };

    // Returns while the copy is still being made, on another thread.
    store.writeLater(QStringLiteral("a"), QString(), QStringLiteral("A"), blocked("doc:first"));
    // The producer is still blocked, so no copy can exist yet, which shows writeLater returned
    // without waiting for it.
    EXPECT_TRUE(copy(QStringLiteral("a")).isEmpty());
    go.release();
    // Returns once the queued write has finished, so the checks below see its result.
    store.waitForWrites();
    EXPECT_TRUE(elsewhere);
    EXPECT_EQ(copy(QStringLiteral("a")), QByteArray("doc:first"));

    // Saved (its copy removed) while a newer copy is being made: the newer
    // copy is dropped, not left behind for a recovery that would offer it.
    store.writeLater(QStringLiteral("a"), QString(), QStringLiteral("A"), blocked("doc:newer"));
    // The removal arrives while the newer producer is still blocked. The test expects the result
    // to be discarded when it comes, leaving no copy and no orphan.
    store.remove(QStringLiteral("a"));
    go.release();
    store.waitForWrites();
    EXPECT_TRUE(copy(QStringLiteral("a")).isEmpty());
    EXPECT_TRUE(store.orphans().isEmpty());

    // Copies land in the order asked for; one without contents changes nothing.
    for (const char *data : {"doc:1", "doc:2", ""}) {
        store.writeLater(QStringLiteral("a"), QString(), QStringLiteral("A"), [data](QString *error) {
            *error = QStringLiteral("no contents");
            return QByteArray(data);
        });
    }
    store.waitForWrites();
    EXPECT_EQ(copy(QStringLiteral("a")), QByteArray("doc:2"));
}

// With delays of 0.4 and 1.0 seconds, an edit every 100 ms never leaves a 0.4 s pause. A copy can
// therefore only come from the 1.0 s limit counted from the first edit. The loop gives up after
// ten seconds.
TEST_F(DocumentControllerTest, AutosaveComesAtTheLatestTheLongestDelayAfterTheFirstEdit)
{
    controller->setAutosaveDelays(0.4, 1.0);
    DocumentWindow *window = controller->newDocument();
    const auto copies = [&]() {
        // Counts copies across all session folders.
        int count = 0;
        for (const QString &session : QDir(recoveryDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            count += QDir(recoveryDir.filePath(session)).entryList({QStringLiteral("*.tallyquill")}).size();
        return count;
    };
    // Typing goes on without a pause as long as the short delay: the copy is
    // written all the same.
    QDeadlineTimer deadline(10000);
    while (copies() == 0 && !deadline.hasExpired()) {
        window->document()->sendEdit();
        QDeadlineTimer pause(100);
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(copies(), 1);
    dialogs.saveAnswer = files.filePath(QStringLiteral("typed.tallyquill"));
    // Saving removes the copy once more.
    ASSERT_TRUE(controller->save(window));
}

TEST_F(DocumentControllerTest, ARecoveryCopyThatCannotBeMadeIsToldOnceUntilTheDocumentIsSaved)
{
    // With delays of 0.05 and 0.2 seconds, each 300 ms pause below is long enough for an autosave
    // to run.
    controller->setAutosaveDelays(0.05, 0.2);
    const QString path = writeFile(QStringLiteral("large.tallyquill"), "doc:large");
    DocumentWindow *window = controller->openFile(path);
    const auto editAndAutosave = [&] {
        window->document()->sendEdit();
        QDeadlineTimer pause(300);
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Waits for the background write, then runs events once more so its outcome is handled
        // before the next round.
        controller->recoveryStore().waitForWrites();
        QCoreApplication::processEvents();
    };
    documentOf(window)->failWrite = true;
    // Three failing autosaves in a row must still produce only one message.
    for (int keystroke = 0; keystroke < 3; ++keystroke)
        editAndAutosave();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first(),
              QStringLiteral("Autosave | The unsaved changes of “large.tallyquill” can’t be kept for recovery. | disk full"));
    EXPECT_EQ(contents(path), QByteArray("doc:large"));

    // Saved, then too large again: told again.
    documentOf(window)->failWrite = false;
    // A successful save resets the told state, so the next failing autosave is reported again.
    ASSERT_TRUE(controller->save(window));
    documentOf(window)->failWrite = true;
    editAndAutosave();
    EXPECT_EQ(dialogs.messages.size(), 2);
}

// Points HOME at an empty temporary folder. The first Save As suggests Untitled.tallyquill in home
// itself, and once a Documents folder exists the suggestion moves into it.
TEST_F(DocumentControllerTest, TheFirstSaveProposesAFolderThatExists)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    DocumentWindow *window = controller->newDocument();
    // No save answer is scripted, so each panel is cancelled and only its suggested path is
    // recorded.
    controller->saveAs(window);
    QDir(home.path()).mkdir(QStringLiteral("Documents"));
    controller->saveAs(window);
    qputenv("HOME", oldHome);
    EXPECT_EQ(dialogs.suggestedPaths,
              (QStringList{home.path() + QStringLiteral("/Untitled.tallyquill"),
                           home.path() + QStringLiteral("/Documents/Untitled.tallyquill")}));
}

// Opening a file from an untouched untitled window closes and replaces that window.
TEST_F(DocumentControllerTest, OpeningFromAnUntouchedUntitledWindowReplacesIt)
{
    const QString first = writeFile(QStringLiteral("first.tallyquill"), "doc:first");
    const QString second = writeFile(QStringLiteral("second.tallyquill"), "doc:second");
    const QString third = writeFile(QStringLiteral("third.tallyquill"), "doc:third");

    // QPointer turns null once the replaced window has been deleted.
    QPointer<DocumentWindow> untitled = controller->newDocument();
    untitled->move(140, 90);
    DocumentWindow *opened = controller->openFile(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(untitled.isNull());
    EXPECT_EQ(controller->windows(), QList<DocumentWindow *>{opened});

    // A window that was edited, even if the edit was undone, or that holds a
    // file, stays.
    DocumentWindow *edited = controller->newDocument();
    edited->document()->sendEdit();
    // Clearing the mark is not enough: a window that was ever edited is not replaced.
    edited->setEdited(false);
    // The edited window is focused so the opening of second starts from it. Then the window
    // holding second is focused before third is opened.
    controller->setFocusedWindow(edited);
    DocumentWindow *next = controller->openFile(second);
    controller->setFocusedWindow(next);
    controller->openFile(third);
    // The windows for first, edited, second and third all remain, so none of them was replaced.
    EXPECT_EQ(controller->windows().size(), 4);
}

// A change to the file by another program after it was opened makes the next save ask before
// overwriting. A no keeps their bytes and the edited mark, and a yes writes ours.
TEST_F(DocumentControllerTest, SavingOverAFileChangedElsewhereAsksFirst)
{
    const QString path = writeFile(QStringLiteral("shared.tallyquill"), "doc:mine");
    DocumentWindow *window = controller->openFile(path);
    ASSERT_NE(window, nullptr);
    // Another program saves the same file.
    writeFile(QStringLiteral("shared.tallyquill"), "doc:theirs, longer");
    documentOf(window)->name = QStringLiteral("mine again");
    window->document()->sendEdit();

    dialogs.overwriteReply = false;
    EXPECT_FALSE(controller->save(window));
    EXPECT_EQ(dialogs.overwriteQuestions, QStringList{"shared.tallyquill"});
    EXPECT_EQ(contents(path), QByteArray("doc:theirs, longer"));
    EXPECT_TRUE(window->isEdited());

    dialogs.overwriteReply = true;
    EXPECT_TRUE(controller->save(window));
    EXPECT_EQ(contents(path), QByteArray("doc:mine again"));
    // What we wrote ourselves is no one else's change.
    window->document()->sendEdit();
    EXPECT_TRUE(controller->save(window));
    // Still two questions, so the third save found nothing to ask about in the bytes the
    // controller wrote itself.
    EXPECT_EQ(dialogs.overwriteQuestions.size(), 2);
}

// An unedited document whose file changes on disk is offered for reloading, and the reload
// replaces its contents and leaves it unedited.
TEST_F(DocumentControllerTest, AnUneditedDocumentChangedOnDiskIsOfferedForReloading)
{
    const QString path = writeFile(QStringLiteral("watched.tallyquill"), "doc:one");
    DocumentWindow *window = controller->openFile(path);
    ASSERT_NE(window, nullptr);

    // Our own save is not a change to offer.
    window->document()->sendEdit();
    // The controller's own save must not trigger a reload question.
    ASSERT_TRUE(controller->save(window));

    dialogs.reloadReply = true;
    writeFile(QStringLiteral("watched.tallyquill"), "doc:two");
    // The change on disk is noticed asynchronously, so events are pumped for up to five seconds
    // until a question is recorded.
    ASSERT_TRUE(waitFor([&]() { return !dialogs.reloadQuestions.isEmpty(); }));
    EXPECT_EQ(dialogs.reloadQuestions, QStringList{"watched.tallyquill"});
    EXPECT_EQ(documentOf(window)->name, QStringLiteral("two"));
    EXPECT_FALSE(window->isEdited());

    // Still watched after the reload; an edited document is not offered
    // (saving it asks instead).
    window->document()->sendEdit();
    writeFile(QStringLiteral("watched.tallyquill"), "doc:three");
    // A full second with a condition that never holds gives a change notice time to arrive. The
    // checks then confirm that nothing was asked and nothing was reloaded.
    waitFor([]() { return false; }, 1000);
    EXPECT_EQ(dialogs.reloadQuestions.size(), 1);
    EXPECT_EQ(documentOf(window)->name, QStringLiteral("two"));
    window->setEdited(false);
}

// A sheet open over the window is finished with Rejected when the document is reloaded, before the
// new document takes over.
TEST_F(DocumentControllerTest, ReloadingClosesTheSheetsOpenOverTheOldDocument)
{
    const QString path = writeFile(QStringLiteral("sheet.tallyquill"), "doc:one");
    DocumentWindow *window = controller->openFile(path);
    ASSERT_NE(window, nullptr);
    // The window is shown so the sheet opened with open() is window-modal over a visible window.
    window->show();
    // A sheet that acts on the document it was opened for, as the
    // next-version sheet does.
    auto *sheet = new QDialog(window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QStringList closedOver;
    int result = -1;
    // Records the result code and the name of the window's document at the moment the sheet
    // finishes.
    QObject::connect(sheet, &QDialog::finished, window, [&, window](int code) {
        result = code;
        closedOver.append(documentOf(window)->name);
    });
    sheet->open();

    dialogs.reloadReply = true;
    writeFile(QStringLiteral("sheet.tallyquill"), "doc:two");
    ASSERT_TRUE(waitFor([&]() { return documentOf(window)->name == QStringLiteral("two"); }));
    // Only "one" is recorded, so the sheet finished while the old document was still in place.
    EXPECT_EQ(closedOver, QStringList{"one"});
    EXPECT_EQ(result, int(QDialog::Rejected));
}

} // namespace
} // namespace tq::test
