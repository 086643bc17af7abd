/*
 * Tests the document shell (controller, windows and menu commands) running on the real changelog
 * model instead of fake documents. Each test gets a fresh DocumentController, built in SetUp from
 * a ModelDocumentFactory, FakeDialogs that script answers and record messages and save questions,
 * a SharedState and a temporary recovery folder. User defaults are cleared before and after every
 * test. Tests drive the controller through new, save as, open, revert, recovery, settings and menu
 * actions. They check the results through the model objects, the dialogs' records and captured log
 * lines.
 */
#include "ShellFakes.h"

#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/MenuCommands.h"
#include "shell/ModelDocument.h"
#include "shell/PanelFactory.h"
#include "shell/RecoveryStore.h"
#include "shell/SharedState.h"
#include "shell/SettingsWindow.h"
#include "shell/ShellCommands.h"

#include "config/TranslationEdits.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/TallyquillDocument.h"
#include "model/Template.h"
#include "releases/EditPause.h"
#include "templates/TemplateEditSession.h"

#include "platform/UserDefaults.h"
#include "releases/ReleasesExtension.h"

#include "LogCapture.h"
#include "PeakMemory.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

#include <sys/wait.h>
#include <unistd.h>

namespace tq::test {
namespace {

// The shell on the real document model.
class ModelDocumentTest : public ::testing::Test
{
protected:
    // Defaults are cleared before the controller exists, so it starts with no remembered panel or
    // app build from an earlier test.
    void SetUp() override
    {
        UserDefaults::standard().clear();
        controller = std::make_unique<DocumentController>(factory, dialogs, shared, recoveryDir.path());
    }
    void TearDown() override
    {
        // The controller and its windows go first, then the publish hook and defaults are reset,
        // so the next test sees none of this test's hook or stored values.
        controller.reset();
        ShellCommands::setPublishChangelog({});
        UserDefaults::standard().clear();
    }
    // Looks up a menu command by its Latin-1 name, such as "addChange_5", in the controller's menu
    // commands.
    QAction *action(const char *name) { return controller->menuCommands().action(QString::fromLatin1(name)); }

    // Holds the recovery copies of the fixture's controller; documents the tests save and open go
    // in files instead.
    QTemporaryDir recoveryDir;
    QTemporaryDir files;
    ModelDocumentFactory factory;
    FakeDialogs dialogs;
    SharedState shared;
    // Declared last, so it is also destroyed first, before the factory, dialogs and shared state
    // it was built from.
    std::unique_ptr<DocumentController> controller;
};

// Save As gives the changelog and each publish target the file's URL; before saving, neither has
// one, even after the window is hidden and shown again.
TEST_F(ModelDocumentTest, DocumentAddressesFollowSaving)
{
    DocumentWindow *window = controller->newDocument();
    const ChangelogPtr changelog = window->document()->changelog();
    ASSERT_NE(changelog, nullptr);
    auto target = std::make_shared<PublishTarget>();
    changelog->config()->setTargets({target});
    window->hide();
    window->show();
    EXPECT_FALSE(changelog->documentURL().has_value());
    EXPECT_FALSE(target->documentURL().has_value());

    dialogs.saveAnswer = files.filePath(QStringLiteral("model.tallyquill"));
    ASSERT_TRUE(controller->saveAs(window));
    EXPECT_EQ(changelog->documentURL(), QUrl::fromLocalFile(dialogs.saveAnswer));
    EXPECT_EQ(target->documentURL(), QUrl::fromLocalFile(dialogs.saveAnswer));

    // What was saved opens again.
    DocumentWindow *again = nullptr;
    {
        // The second controller gets its own recovery subfolder "/2", so it shares no recovery
        // store with the fixture's controller.
        DocumentController second(factory, dialogs, shared, recoveryDir.path() + QStringLiteral("/2"));
        again = second.openFile(dialogs.saveAnswer);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->document()->changelog()->id(), changelog->id());
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

// Open, revert and recovery each refuse a 2 GiB file with the "too large" sentence, and memory
// growth stays small, so the size must be checked before the content is read.
TEST_F(ModelDocumentTest, OpenRevertAndRecoveryCheckKindAndSizeBeforeReading)
{
    // Far above the reader's limit, yet taking no disk space.
    const QString huge = files.filePath(QStringLiteral("huge.tallyquill"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 2 << 30 is 2,147,483,648 bytes.
        ASSERT_TRUE(file.resize(qint64(2) << 30));
    }
    const QString tooLarge = QStringLiteral("The data couldn’t be read because it is too large or too deeply nested.");
    // Baseline for the memory check at the end of the test.
    const qint64 before = peakMemory();

    EXPECT_EQ(controller->openFile(huge), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.takeFirst(),
              QStringLiteral("Open Document | The document “huge.tallyquill” could not be opened. | ") + tooLarge);

    // Revert: the saved file was replaced by the huge one meanwhile.
    DocumentWindow *window = controller->newDocument();
    const QString saved = files.filePath(QStringLiteral("saved.tallyquill"));
    dialogs.saveAnswer = saved;
    ASSERT_TRUE(controller->saveAs(window));
    // The edit leaves the window edited, so the revert has something to discard; revertReply
    // answers its question with yes.
    window->document()->sendEdit();
    ASSERT_TRUE(QFile::resize(saved, qint64(2) << 30));
    dialogs.revertReply = true;
    // Revert fails because the replaced file can't be read, and one message is shown.
    EXPECT_FALSE(controller->revert(window));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.takeFirst().endsWith(tooLarge));
    // Clearing the flag lets the window close later without a save question.
    window->setEdited(false);

    // Recovery: a copy left by a session that crashed has grown as large.
    const QString crashedRoot = files.filePath(QStringLiteral("recovery"));
    // The child writes a recovery entry and leaves through _exit, which runs no destructors or
    // exit handlers; together with the store that is never deleted, the entry stays behind as
    // after a crash.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto *crashed = new RecoveryStore(crashedRoot);
        // The exit code is 0 only when the write succeeded.
        _exit(crashed->write(QStringLiteral("a"), QString(), QStringLiteral("Untitled"), "small") ? 0 : 1);
    }
    int status = 0;
    // The parent waits for the child and requires a normal exit with code 0 before looking for its
    // entry.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    DocumentController recovering(factory, dialogs, shared, crashedRoot);
    // The entry left by the child counts as an orphan of another session; exactly one is expected.
    const QList<RecoveryStore::Entry> orphans = recovering.recoveryStore().orphans();
    ASSERT_EQ(orphans.size(), 1);
    // The data file is grown only after the orphan is found, so the listing itself read a small
    // file.
    ASSERT_TRUE(QFile::resize(orphans.first().dataPath, qint64(2) << 30));
    dialogs.recoveryReply = UserDialogs::RecoveryAnswer::Recover;
    recovering.offerRecovery();
    // Recovering the oversized copy opens no window.
    EXPECT_TRUE(recovering.windows().isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.takeFirst().endsWith(tooLarge));

    // The whole file was never loaded.
    EXPECT_LT(peakMemory() - before, qint64(256) << 20);
}

// Each unreadable input shows one sentence in the dialog and logs its detail as a "Global" error.
TEST_F(ModelDocumentTest, ReadingErrorsShowOneSentenceAndLogTheDetail)
{
    const QString broken = files.filePath(QStringLiteral("broken.tallyquill"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a document at all");
    }
    const QString folder = files.filePath(QStringLiteral("folder.tallyquill"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString path;
        QString sentence;
        QString logged; // a line of the "Global" error log
    };
    // Garbage content fails as data, a folder fails as a file of the wrong format, and a missing
    // file fails because it doesn't exist.
    const Case cases[] = {
        {broken, QStringLiteral("The data couldn’t be read because it isn’t in the correct format."),
         QStringLiteral("🛑 Couldn't read file")},
        {folder, QStringLiteral("The file couldn’t be opened because it isn’t in the correct format."),
         QStringLiteral("🛑 Couldn't process configuration.file.regularFileContents")},
        {files.filePath(QStringLiteral("gone.tallyquill")), QStringLiteral("The file doesn’t exist."),
         QStringLiteral("🛑 Couldn't process configuration.file.regularFileContents")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Messages are cleared and a new LogCapture is made per case, so each case checks only its
        // own output.
        dialogs.messages.clear();
        LogCapture logs;
        EXPECT_EQ(controller->openFile(c.path), nullptr);
        ASSERT_EQ(dialogs.messages.size(), 1);
        // FakeDialogs records each message as title, text and sentence joined by " | ".
        EXPECT_EQ(dialogs.messages.first(), QStringLiteral("Open Document | The document “%1” could not be opened. | %2")
                                                .arg(QFileInfo(c.path).fileName(), c.sentence));
        EXPECT_TRUE(logs.contains(QStringLiteral("Global"), LogLevel::Error, c.logged));
    }
}

// The settings window edits a changelog of its own, separate from every document, and gets the
// same one back when reopened.
TEST_F(ModelDocumentTest, TheSettingsWindowWorksOnAChangelogOfItsOwn)
{
    LogCapture logs;
    UserDefaults::standard().setLastUsedAppBuild(0); // an update: the release notes are due
    // The next document is built ahead; the debug line shows its scene body was made.
    controller->prepareNewDocument();
    EXPECT_TRUE(logs.contains(QStringLiteral("Global"), LogLevel::Debug, QStringLiteral("DocumentScene body")));
    controller->showSettings();
    ASSERT_NE(controller->settingsWindow(), nullptr);
    const ChangelogPtr settings = controller->settingsWindow()->document()->changelog();
    ASSERT_NE(settings, nullptr);

    // The first New opens the prepared document, with the release notes,
    // on a changelog of its own.
    DocumentWindow *first = controller->newDocument();
    const ChangelogPtr firstChangelog = first->document()->changelog();
    EXPECT_NE(firstChangelog, settings);
    EXPECT_TRUE(firstChangelog->config()->showAppChangelog());
    // The release notes flag is set only on the new document, not on the settings changelog.
    EXPECT_FALSE(settings->config()->showAppChangelog());

    // What the settings change touches no document.
    const QString language = firstChangelog->config()->defaultLangLocale();
    settings->config()->setDefaultLangLocale(QStringLiteral("zu"));
    settings->config()->setCurrentLanguageLocale(QStringLiteral("zu"));
    // Emitting contentChanged on the settings changelog must leave the document's languages
    // unchanged and its window clean.
    emit settings->contentChanged();
    EXPECT_EQ(firstChangelog->config()->defaultLangLocale(), language);
    EXPECT_EQ(firstChangelog->config()->currentLanguageLocale(), language);
    EXPECT_FALSE(first->isEdited());

    // Closed and opened again, the settings find their own changelog.
    controller->settingsWindow()->close();
    // Closing schedules deletion; flushing deferred deletes makes sure the window is really gone
    // before it is shown again, so the controller must keep the changelog beyond the window's
    // life.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller->showSettings();
    EXPECT_EQ(controller->settingsWindow()->document()->changelog(), settings);
    const ChangelogPtr later = controller->newDocument()->document()->changelog();
    EXPECT_NE(later, settings);
    EXPECT_NE(later, firstChangelog);
}

// Typing still within its pause, one case per kind of wait; each types
// "typed" into the document and says where the text is.
struct PendingTyping
{
    const char *name;
    // Writes "typed" and tells the matching edit helper, so the typing waits in its pause as if
    // entered by hand.
    std::function<void(Changelog &)> type;
    std::function<QString(const Changelog &)> text;
};

// The change and translation cases rely on the change and "de" translation that openSavedDocument
// adds; the template case edits the "Markdown" template through TemplateEditSession.
const PendingTyping kPendingTypings[] = {
    {"change text",
     [](Changelog &c) {
         const ChangePtr change = c.releases().first()->changes().first();
         change->setContent(QStringLiteral("typed"));
         EditPause::of(c)->textChanged(change->id().toString(), QStringLiteral("change text changed"));
     },
     [](const Changelog &c) { return c.releases().first()->changes().first()->content(); }},
    {"translation",
     [](Changelog &c) {
         const LocalizationPtr translation = c.releases().first()->translations().first();
         translation->setTranslation(QStringLiteral("typed"));
         TranslationEdits::of(c)->edited(translation, TranslationEdits::Form::TextEditor);
     },
     [](const Changelog &c) { return c.releases().first()->translations().first()->translation(); }},
    {"template",
     [](Changelog &c) {
         TemplateEditSession::of(c)->setContent(c.templates().value(QStringLiteral("Markdown")), QStringLiteral("typed"));
     },
     [](const Changelog &c) { return c.templates().value(QStringLiteral("Markdown"))->content(); }},
};

// A saved document with a change and a description translation to type in.
DocumentWindow *openSavedDocument(DocumentController &controller, FakeDialogs &dialogs, const QString &path)
{
    DocumentWindow *window = controller.newDocument();
    const ChangelogPtr changelog = window->document()->changelog();
    const ReleasePtr release = changelog->releases().first();
    release->appendChange(Change::create(TypeEnum::Feature, QStringLiteral("before")));
    release->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("vorher"))});
    dialogs.saveAnswer = path;
    EXPECT_TRUE(controller.saveAs(window));
    EXPECT_FALSE(window->isEdited());
    return window;
}

// Typing still in its pause counts as an edit on close: Cancel keeps the window open and edited
// after one save question, and Discard then closes it.
TEST_F(ModelDocumentTest, ClosingAWindowCountsTypingStillInItsPause)
{
    for (const PendingTyping &typing : kPendingTypings) {
        SCOPED_TRACE(typing.name);
        DocumentWindow *window =
            openSavedDocument(*controller, dialogs, files.filePath(QString::fromLatin1(typing.name) + ".tallyquill"));
        typing.type(*window->document()->changelog());
        dialogs.saveQuestions.clear();
        dialogs.saveReply = UserDialogs::SaveAnswer::Cancel;
        EXPECT_FALSE(window->close());
        EXPECT_EQ(dialogs.saveQuestions.size(), 1);
        EXPECT_TRUE(window->isEdited());
        dialogs.saveReply = UserDialogs::SaveAnswer::Discard;
        EXPECT_TRUE(window->close());
    }
}

// A save inside the pause writes the typing and clears the edited flag, and the pause ending later
// does not set it again.
TEST_F(ModelDocumentTest, ASaveWithinThePauseWritesTheTypingAndLeavesTheDocumentClean)
{
    for (const PendingTyping &typing : kPendingTypings) {
        SCOPED_TRACE(typing.name);
        const QString path = files.filePath(QString::fromLatin1(typing.name) + ".tallyquill");
        DocumentWindow *window = openSavedDocument(*controller, dialogs, path);
        typing.type(*window->document()->changelog());
        ASSERT_TRUE(controller->save(window));
        EXPECT_FALSE(window->isEdited());
        // The pause passes: nothing is left to mark the document again.
        QTest::qWait(int(EditPause::kSeconds * 1000) + 300);
        EXPECT_FALSE(window->isEdited());

        QString error;
        // Reads the file through the factory, apart from the open window, to see what was really
        // written.
        const std::unique_ptr<ShellDocument> saved = factory.read(path, &error);
        ASSERT_NE(saved, nullptr) << error.toStdString();
        EXPECT_EQ(typing.text(*saved->changelog()), QStringLiteral("typed"));

        dialogs.saveQuestions.clear();
        EXPECT_TRUE(window->close());
        // Closing asks no save question, confirming the window stayed clean.
        EXPECT_TRUE(dialogs.saveQuestions.isEmpty());
    }
}

// Only contentChanged marks the window edited; viewStateChanged leaves it clean.
TEST_F(ModelDocumentTest, EditsOfTheModelMarkTheWindowAndViewStateDoesNot)
{
    DocumentWindow *window = controller->newDocument();
    const ChangelogPtr changelog = window->document()->changelog();
    emit changelog->viewStateChanged();
    EXPECT_FALSE(window->isEdited());
    emit changelog->contentChanged();
    EXPECT_TRUE(window->isEdited());
}

TEST_F(ModelDocumentTest, AddChangeAppendsAnEmptyChangeOfTheType)
{
    DocumentWindow *window = controller->newDocument();
    const ChangelogPtr changelog = window->document()->changelog();
    ASSERT_FALSE(changelog->releases().isEmpty());
    const ReleasePtr release = changelog->releases().constFirst();
    const qsizetype before = release->changes().size();
    // The add command works on the release selected in the shared state.
    shared.releaseState.setSelectedRelease(release);

    action("addChange_5")->trigger(); // Alt+Shift+F
    ASSERT_EQ(release->changes().size(), before + 1);
    const ChangePtr added = release->changes().constLast();
    EXPECT_EQ(added->type(), TypeEnum::Fixed);
    EXPECT_TRUE(added->content().isEmpty());
    // Adding a change brings the Changes panel forward and marks the window edited.
    EXPECT_EQ(window->shownPanel(), Panel::Changes);
    EXPECT_TRUE(window->isEdited());

    // The request either waits on the document or the releases panel, when
    // one is shown, has already answered it with its sheet.
    action("addRelease")->trigger();
    // Either the document keeps the request flag, or a shown releases panel already took it and
    // opened its dialog.
    EXPECT_TRUE(changelog->showAddReleasePanel() || window->findChild<QDialog *>() != nullptr);
}

TEST_F(ModelDocumentTest, AChangeAddedFromAnotherPanelIsReadyForItsText)
{
    // Registers the real releases panels; the guard removes the Changes panel at scope exit, even
    // when an assertion returns early.
    registerReleasesExtension();
    const auto unregister = qScopeGuard([] { PanelFactory::unregisterPanel(Panel::Changes); });
    // The window starts on the configuration panel, so adding the change has to switch panels.
    UserDefaults::standard().setLastUsedPanel(int(Panel::Config));
    UserDefaults::standard().setLastUsedAppBuild(std::numeric_limits<qint32>::max()); // no release notes
    DocumentWindow *window = controller->newDocument();
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        GTEST_SKIP() << "the platform activates no window";
    const ReleasePtr release = window->document()->changelog()->releases().constFirst();
    shared.releaseState.setSelectedRelease(release);

    action("addChange_5")->trigger(); // Alt+Shift+F on the configuration panel
    EXPECT_EQ(window->shownPanel(), Panel::Changes);
    (void)QTest::qWaitFor([] { return qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()) != nullptr; });
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Typing into the focused editor must land in the content of the change just added.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("No crash on start"));
    EXPECT_EQ(release->changes().constLast()->content(), QStringLiteral("No crash on start"));
}

TEST_F(ModelDocumentTest, PublishCommandShowsThePublisherAndRunsTheRegisteredRun)
{
    // After publishing, lastUsedPanel is still 1, so showing the publisher for the run isn't
    // stored as the last used panel.
    UserDefaults::standard().setLastUsedPanel(1);
    DocumentWindow *window = controller->newDocument();
    DocumentWindow *published = nullptr;
    // TearDown clears this hook again.
    ShellCommands::setPublishChangelog([&](DocumentWindow *w) {
        EXPECT_EQ(w->shownPanel(), Panel::Publish); // shown before the run
        published = w;
    });
    action("publishChangelog")->trigger();
    EXPECT_EQ(published, window);
    EXPECT_EQ(UserDefaults::standard().lastUsedPanel(), 1);
}

// The recovery copy follows every edit, also while the document is still
// copying ahead from its first edit on, and archives like the document.
TEST_F(ModelDocumentTest, RecoverySnapshotsArchiveLikeTheDocumentBeforeAndAfterWarmingUp)
{
    // 300 releases of 5 changes each, 1500 changes in all.
    const ChangelogPtr changelog = Changelog::create();
    QList<ReleasePtr> releases;
    for (int i = 0; i < 300; ++i) {
        auto release = Release::create();
        for (int c = 0; c < 5; ++c)
            release->appendChange(Change::create(TypeEnum::Fixed, QStringLiteral("Change %1.%2").arg(i).arg(c)));
        releases.append(release);
    }
    changelog->setReleases(releases);
    ModelDocument document{TallyquillDocument(changelog)};
    // Edits change i % 5 of release i, e.g. edit(299) changes change 4 of release 299 and
    // edit(150) changes change 0.
    const auto edit = [&](int i) {
        releases[i]->changes()[i % 5]->setContent(QStringLiteral("edited %1").arg(i));
        document.sendEdit();
    };
    const auto expectSnapshotLikeDocument = [&] {
        QString error;
        // The snapshot is a callable; its bytes must equal a direct write of the document.
        EXPECT_EQ(document.snapshot()(&error), document.write(&error));
    };

    edit(299);
    // Processing events lets work queued by the first edit start before the check.
    QCoreApplication::processEvents();
    expectSnapshotLikeDocument();
    edit(3);
    // After 100 ms the second edit is checked while earlier work may still be running; the third
    // edit is checked at once without waiting.
    QTest::qWait(100);
    expectSnapshotLikeDocument();
    edit(150);
    expectSnapshotLikeDocument();
}

} // namespace
} // namespace tq::test
