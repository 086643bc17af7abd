// Choosing the repository folder through the application's folder chooser,
// from the release editor's commit button and from the commit selector's
// "Repository": whichever way the chooser closes, the document window has
// the keyboard again, in the selector when it shows and on the control that
// opened the chooser otherwise.
//
// A window manager decides when a window gets the keyboard back from a
// dialog, so these tests run on X11 with one: on $DISPLAY, or on an Xvfb
// with Openbox started here (see main below). Without either they run on
// the offscreen platform.

#include "git/CommitSelector.h"
#include "git/GitExtension.h"
#include "releases/ChangeListRowView.h"
#include "releases/ChangesManagerView.h"
#include "releases/ReleaseEdits.h"
#include "releases/ReleaseEditorView.h"
#include "releases/ReleasesExtension.h"

#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "platform/UserDefaults.h"
#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/ModelDocument.h"
#include "shell/PanelFactory.h"
#include "shell/SharedState.h"
#include "shell/UserDialogs.h"
#include "style/Appearance.h"

#include "ReflogFixture.h"
#include "PrivateSettings.h"
#include "TabChain.h"
#include "WindowManager.h"
#include "XServer.h"

#include "platform/EnglishPlurals.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using namespace tq;

namespace {

// Hands the folder dialog to `answer` once it is open and `ready` holds for
// it (tried again a moment later while it does not).
void onceDialogOpens(const std::function<void(QFileDialog &)> &answer,
                     const std::function<bool(const QFileDialog &)> &ready = {})
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, ready]() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (ready && !ready(*dialog))
                return;
            // Stopped first: the answer may run events of its own.
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
            return;
        }
    });
    timer->start();
}

// Answers the folder dialog once it is open: the folder chosen, or
// cancelled when there is none.
void whenDialogOpens(const std::optional<QString> &folder)
{
    onceDialogOpens([folder](QFileDialog &dialog) {
        if (!folder) {
            dialog.reject();
            return;
        }
        dialog.setDirectory(*folder);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
}

// Types `folder` into the open dialog's name field and confirms it with
// Return, as a user does; the field's completion list is then still open
// when the dialog closes.
void typeWhenDialogOpens(const QString &folder)
{
    const auto nameField = [](const QFileDialog &dialog) {
        return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    };
    onceDialogOpens(
        [folder, nameField](QFileDialog &dialog) {
            QLineEdit *field = nameField(dialog);
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(field, folder);
            // The list offers the typed folder once the dialog has read its
            // parent folder.
            static_cast<void>(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
            QTest::keyClick(field, Qt::Key_Return);
        },
        [nameField](const QFileDialog &dialog) { return nameField(dialog) && dialog.isActiveWindow(); });
}

class RepositoryFolderChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().clear();
        UserDefaults::standard().setLastUsedPanel(int(Panel::Changes));
        UserDefaults::standard().setLastUsedAppBuild(std::numeric_limits<qint32>::max()); // no release notes
        // The application's style, with its keys for buttons, as at a launch.
        Appearance::instance().applyStoredTheme();
        registerReleasesExtension();
        registerGitExtension();
        m_repository.writeLines({test::reflogLine(test::commitHash(1), QStringLiteral("commit: ✨feat(ui): new toolbar"))});
        m_otherRepository.writeLines({test::reflogLine(test::commitHash(2), QStringLiteral("commit: 🐛fix(api): empty reply")),
                                      test::reflogLine(test::commitHash(3), QStringLiteral("commit: 📝docs: usage"))});
        m_controller = std::make_unique<DocumentController>(m_factory, m_dialogs, m_shared, m_recovery.path());
        m_window = m_controller->newDocument();
        m_window->show();
    }
    void TearDown() override
    {
        m_controller.reset();
        PanelFactory::unregisterPanel(Panel::Changes);
        PanelFactory::unregisterPanel(Panel::CommitSelector);
        Changelog::setCommitLoader({});
        UserDefaults::standard().clear();
    }

    QWidget *repositoryButton() const
    {
        for (QAction *action : m_window->toolBar()->actions()) {
            if (action->objectName() == QStringLiteral("chooseRepository") && action->isVisible())
                return m_window->toolBar()->widgetForAction(action);
        }
        return nullptr;
    }

    // Whether `widget` is one of the selector's controls: in the panel, or
    // one of the buttons it put in the toolbar.
    static bool isSelectorControl(const CommitSelector *selector, const QWidget *widget)
    {
        if (!selector || !widget)
            return false;
        if (selector->isAncestorOf(widget))
            return true;
        QToolBar *toolBar = selector->window()->findChild<QToolBar *>();
        for (QAction *action : {selector->repositoryAction(), selector->closeAction()}) {
            if (action && toolBar && toolBar->widgetForAction(action) == widget)
                return true;
        }
        return false;
    }

    test::RepositoryFolder m_repository;
    test::RepositoryFolder m_otherRepository;
    QTemporaryDir m_recovery;
    ModelDocumentFactory m_factory;
    WidgetDialogs m_dialogs;
    SharedState m_shared;
    std::unique_ptr<DocumentController> m_controller;
    DocumentWindow *m_window = nullptr;
};

} // namespace

TEST_F(RepositoryFolderChoiceTest, TheWindowHasTheKeyboardAgainWhenTheChooserCloses)
{
    const struct {
        const char *opener;
        bool chosen;
    } cases[] = {
        {"the release editor's commit button", false},
        {"the release editor's commit button", true},
        {"the selector's Repository", false},
        {"the selector's Repository", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.opener) + (c.chosen ? ", chosen" : ", cancelled"));
        const bool fromEditor = std::string(c.opener).find("editor") != std::string::npos;
        QApplication::setActiveWindow(m_window);
        if (!QTest::qWaitForWindowActive(m_window))
            GTEST_SKIP() << "the platform activates no window";
        // The release editor asks for a folder only while none is stored:
        // its cases come first.
        m_window->switchPanel(fromEditor ? Panel::Changes : Panel::CommitSelector, PanelMemory::Forget);
        QCoreApplication::processEvents();
        QWidget *opener = nullptr;
        if (fromEditor) {
            auto *panel = qobject_cast<ChangesManagerView *>(m_window->panelWidget());
            ASSERT_TRUE(panel && panel->editor());
            opener = panel->editor()->commitButton();
        } else {
            opener = repositoryButton();
        }
        ASSERT_TRUE(opener);
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), opener);

        whenDialogOpens(c.chosen ? std::optional<QString>(m_repository.path()) : std::nullopt);
        QTest::keyClick(opener, Qt::Key_Space);

        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        if (!c.chosen || !fromEditor) {
            // The chooser's opener has the keyboard again.
            EXPECT_EQ(focus, opener) << test::described({focus});
            continue;
        }
        // The selector took the keyboard into its first control.
        ASSERT_EQ(m_window->shownPanel(), Panel::CommitSelector);
        auto *selector = qobject_cast<CommitSelector *>(m_window->panelWidget());
        ASSERT_TRUE(selector);
        ASSERT_TRUE(focus);
        EXPECT_TRUE(selector->isAncestorOf(focus)) << test::described({focus});
    }
}

// The activation a closing dialog gives back may come after the selector
// shows (a window manager sends it later): the selector shown meanwhile still
// gets the keyboard, in its first control, once the window is active.
TEST_F(RepositoryFolderChoiceTest, TheSelectorShownBeforeTheWindowIsActiveGetsTheKeyboardWithTheActivation)
{
    const ChangelogPtr changelog = m_window->document()->changelog();
    changelog->config()->setGitPath(m_repository.path());
    changelog->loadCommits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changelog->commitList().isEmpty(); }, 20000));
    auto *panel = qobject_cast<ChangesManagerView *>(m_window->panelWidget());
    ASSERT_TRUE(panel && panel->editor());
    ReleaseEdits::addChange(*changelog, panel->editor()->release(), TypeEnum::Fixed);
    emit changelog->contentChanged();
    QApplication::setActiveWindow(m_window);
    if (!QTest::qWaitForWindowActive(m_window))
        GTEST_SKIP() << "the platform activates no window";
    QToolButton *button = panel->editor()->commitButton();
    button->setFocus(Qt::TabFocusReason);

    // Another window has the keyboard while the selector comes up.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    button->click();
    ASSERT_EQ(m_window->shownPanel(), Panel::CommitSelector);
    auto *selector = qobject_cast<CommitSelector *>(m_window->panelWidget());
    ASSERT_TRUE(selector);
    ASSERT_FALSE(selector->changeRows().isEmpty());

    QApplication::setActiveWindow(m_window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // The first control: the change's, not the list that holds it.
    EXPECT_TRUE(selector->changeRows().constFirst()->isAncestorOf(focus)) << test::described({focus});
}

// A folder typed into the chooser and confirmed with Return, first from the
// release editor's commit button of a document without a repository, then
// from "Repository" again and again, alternating two repositories: each time
// a control of the selector, refreshed for the chosen repository, has the
// keyboard, and Tab moves on from it.
TEST_F(RepositoryFolderChoiceTest, EveryTypedChoiceLeavesTheKeyboardInTheSelector)
{
    QApplication::setActiveWindow(m_window);
    if (!QTest::qWaitForWindowActive(m_window))
        GTEST_SKIP() << "the platform activates no window";
    auto *panel = qobject_cast<ChangesManagerView *>(m_window->panelWidget());
    ASSERT_TRUE(panel && panel->editor());
    QWidget *opener = panel->editor()->commitButton();
    opener->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), opener);

    for (int round = 0; round < 7; ++round) {
        const test::RepositoryFolder &chosen = round % 2 ? m_otherRepository : m_repository;
        const qsizetype commits = round % 2 ? 2 : 1;
        SCOPED_TRACE("choice " + std::to_string(round + 1) + (round == 0 ? " from the commit button" : " from Repository"));
        if (round > 0) {
            opener = repositoryButton();
            ASSERT_TRUE(opener);
            opener->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), opener);
        }
        typeWhenDialogOpens(chosen.path());
        // "Repository" takes Return; the commit button, a tool button, Space.
        QTest::keyClick(opener, round == 0 ? Qt::Key_Space : Qt::Key_Return);

        ASSERT_EQ(m_window->shownPanel(), Panel::CommitSelector);
        const auto selector = QPointer<CommitSelector>(qobject_cast<CommitSelector *>(m_window->panelWidget()));
        ASSERT_TRUE(selector);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return selector && selector->pathText() == chosen.headPath() && selector->shownCommits().size() == commits;
        }, 20000));
        const bool focused = QTest::qWaitFor([&] { return isSelectorControl(selector, QApplication::focusWidget()); }, 5000);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focused) << test::described({focus});

        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        EXPECT_NE(next, focus);
        EXPECT_TRUE(next && next->window() == m_window) << test::described({next});
    }
}

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    // An X server of our own gets a window manager of our own; $DISPLAY is
    // taken as a desktop that has one. Listing the tests needs neither.
    const bool ownServer = qEnvironmentVariableIsEmpty("DISPLAY");
    tq::bench::XServer xServer;
    tq::test::WindowManager windowManager;
    const bool haveX = !listing && xServer.ensure() && (!ownServer || windowManager.start());
    qputenv("QT_QPA_PLATFORM", haveX ? "xcb" : "offscreen");
    // QtWebEngine runs headless here: no sandbox (tests may run as root), no GPU.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    tq::test::PrivateSettings settings;

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tq::EnglishPlurals::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
