/*
 * Tests the document window on top of the shell fixture. It covers the welcome page and its
 * buttons, the panel a new document starts on, the welcome slide show, what counts as an edit, the
 * release notes sheet, and the error and alert presenters. It also covers how panels registered
 * with the panel factory are built, kept, built ahead out of view and dropped together with their
 * toolbar items. Tests that register a Templates panel depend on TearDown removing it again.
 */
#include "ShellFixture.h"

#include "LogCapture.h"

#include "shell/DocumentWindow.h"
#include "shell/ErrorHandling.h"
#include "shell/ModelDocument.h"
#include "shell/PanelFactory.h"
#include "shell/PlaceholderPanel.h"
#include "shell/WelcomeView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace tq::test {
namespace {

class DocumentWindowTest : public ShellFixture
{
protected:
    // Unregisters Templates before the base teardown, so a registration made in one test does not
    // reach the next.
    void TearDown() override
    {
        PanelFactory::unregisterPanel(Panel::Templates);
        ShellFixture::TearDown();
    }

    // Null whenever the window shows any panel widget other than the welcome page.
    WelcomeView *welcome(DocumentWindow *window) { return qobject_cast<WelcomeView *>(window->panelWidget()); }
    QToolButton *toolButton(DocumentWindow *window, Panel panel)
    {
        // The welcome buttons are named welcomeToolButton_ followed by the panel's number.
        return window->toolBar()->findChild<QToolButton *>(QStringLiteral("welcomeToolButton_%1").arg(int(panel)));
    }
};

// For each of the four welcome buttons, the test checks its text and its tip with shortcut. A
// click must then show the panel, store its number as the last used panel and log the changelog
// change notice.
TEST_F(DocumentWindowTest, WelcomeButtonsRememberThePanelAndMenuCommandsDoNot)
{
    const struct {
        Panel panel;
        const char *label;
        const char *help;
    } buttons[] = {{Panel::Changes, "Changes", "Show Releases  Ctrl+1"},
                   {Panel::Publish, "Publish", "Show Publisher  Ctrl+2"},
                   {Panel::Templates, "Templates", "Show Templates  Ctrl+3"},
                   {Panel::Config, "Configuration", "Show Configuration  Ctrl+4"}};
    DocumentWindow *window = controller->newDocument();
    for (const auto &button : buttons) {
        controller->menuCommands().action(QStringLiteral("showWelcome"))->trigger();
        ASSERT_NE(welcome(window), nullptr);
        QToolButton *found = toolButton(window, button.panel);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->text(), QString::fromLatin1(button.label));
        EXPECT_EQ(found->toolTip(), QString::fromLatin1(button.help));
        // Captures log output for this click only.
        LogCapture log;
        found->click();
        EXPECT_EQ(window->shownPanel(), button.panel);
        EXPECT_EQ(UserDefaults::standard().lastUsedPanel(), int(button.panel));
        EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug,
                                 QStringLiteral("📡 changelog objectWillChange send")));
    }
    // "Start" opens the configuration panel and remembers it.
    controller->menuCommands().action(QStringLiteral("showWelcome"))->trigger();
    // A different panel is stored first, so the 3 checked below proves that Start wrote the
    // Configuration panel's number.
    UserDefaults::standard().setLastUsedPanel(1);
    welcome(window)->startButton()->click();
    EXPECT_EQ(window->shownPanel(), Panel::Config);
    EXPECT_EQ(UserDefaults::standard().lastUsedPanel(), 3);
    // Switching panels is no edit.
    EXPECT_FALSE(window->isEdited());
}

TEST_F(DocumentWindowTest, NewDocumentsStartOnTheRememberedPanel)
{
    ModelDocumentFactory models;
    const struct {
        int stored;
        Panel expected;
    } cases[] = {{4, Panel::Publish}, {3, Panel::Config}, {0, Panel::Welcome}, {7, Panel::Welcome}, {-1, Panel::Welcome}};
    for (const auto &c : cases) {
        UserDefaults::standard().setLastUsedPanel(c.stored);
        std::unique_ptr<ShellDocument> document = models.createNew();
        EXPECT_EQ(document->currentPanel(), c.expected) << c.stored;
        // Built directly rather than through the controller, and deleted at the end of each case.
        auto *window = new DocumentWindow(*controller, std::move(document), QString(), QStringLiteral("Untitled"));
        EXPECT_EQ(window->shownPanel(), c.expected) << c.stored;
        if (c.expected == Panel::Welcome) {
            EXPECT_NE(qobject_cast<WelcomeView *>(window->panelWidget()), nullptr);
        }
        delete window;
    }
}

// Without a registration, Templates shows a placeholder that names the panel. Once registered, the
// factory receives the window, the document and the shared state, and it builds the panel again
// each time the panel is shown anew.
TEST_F(DocumentWindowTest, RegisteredPanelsReplaceThePlaceholdersAndAreBuiltAfresh)
{
    DocumentWindow *window = controller->newDocument();
    window->switchPanel(Panel::Templates, PanelMemory::Forget);
    auto *placeholder = qobject_cast<PlaceholderPanel *>(window->panelWidget());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->panel(), Panel::Templates);

    int built = 0;
    PanelContext seen;
    PanelFactory::registerPanel(Panel::Templates, [&](const PanelContext &context) -> QWidget * {
        ++built;
        seen = context;
        context.toolBar->addWidget(new QLabel(QStringLiteral("templates toolbar")));
        auto *panel = new QLabel(QStringLiteral("templates"));
        panel->setObjectName(QStringLiteral("templatesPanel"));
        return panel;
    });
    // Switches away and back so the next show of Templates goes through the factory.
    window->switchPanel(Panel::Welcome, PanelMemory::Forget);
    window->switchPanel(Panel::Templates, PanelMemory::Forget);
    QWidget *first = window->panelWidget();
    EXPECT_EQ(first->objectName(), QStringLiteral("templatesPanel"));
    EXPECT_EQ(seen.window, window);
    EXPECT_EQ(seen.document, window->document());
    EXPECT_EQ(seen.shared, &shared);
    // A view change that keeps the panel keeps the panel widget.
    window->document()->sendViewChange();
    EXPECT_EQ(window->panelWidget(), first);
    EXPECT_EQ(built, 1);
    // Coming back builds it anew, and the toolbar holds only the new panel's items.
    window->switchPanel(Panel::Welcome, PanelMemory::Forget);
    window->switchPanel(Panel::Templates, PanelMemory::Forget);
    EXPECT_EQ(built, 2);
    int labels = 0;
    // Counts the toolbar labels with the panel's text. One means the items from the first build
    // were removed.
    for (QAction *action : window->toolBar()->actions()) {
        if (auto *label = qobject_cast<QLabel *>(window->toolBar()->widgetForAction(action)))
            labels += label->text() == QLatin1String("templates toolbar");
    }
    EXPECT_EQ(labels, 1);
}

// Registered with Keep, the panel is built only once, and the same widget is hidden and shown
// again. Its toolbar items leave with it and come back alone, once each, in their original order,
// over two rounds. Replacing the document deletes the kept widget and builds a fresh one.
TEST_F(DocumentWindowTest, KeptPanelsAreShownAgainWithOnlyTheirToolbarItems)
{
    DocumentWindow *window = controller->newDocument();
    int built = 0;
    PanelFactory::registerPanel(
        Panel::Templates,
        [&](const PanelContext &context) -> QWidget * {
            ++built;
            context.toolBar->addWidget(new QLabel(QStringLiteral("templates toolbar")));
            context.toolBar->addAction(QStringLiteral("templates action"));
            return new QLabel(QStringLiteral("templates"));
        },
        PanelReuse::Keep);
    // The texts of the toolbar items a user sees, in order.
    auto shownItems = [window] {
        QStringList texts;
        for (QAction *action : window->toolBar()->actions()) {
            QWidget *widget = window->toolBar()->widgetForAction(action);
            if (!action->isVisible() || !widget)
                continue;
            if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
                texts.append(label->text());
            else if (auto *button = qobject_cast<QToolButton *>(widget))
                texts.append(button->text());
        }
        return texts;
    };
    // Shown so that isVisible tells whether the kept widget is really on screen.
    window->show();
    window->switchPanel(Panel::Templates, PanelMemory::Forget);
    QWidget *kept = window->panelWidget();
    const QStringList templatesItems = shownItems();
    ASSERT_TRUE(templatesItems.contains(QStringLiteral("templates toolbar")));
    ASSERT_TRUE(templatesItems.contains(QStringLiteral("templates action")));

    window->switchPanel(Panel::Welcome, PanelMemory::Forget);
    const QStringList welcomeItems = shownItems();
    EXPECT_FALSE(welcomeItems.contains(QStringLiteral("templates toolbar")));
    EXPECT_FALSE(welcomeItems.contains(QStringLiteral("templates action")));
    EXPECT_FALSE(kept->isVisible());
    for (int round = 0; round < 2; ++round) {
        window->switchPanel(Panel::Templates, PanelMemory::Forget);
        EXPECT_EQ(window->panelWidget(), kept);
        EXPECT_TRUE(kept->isVisible());
        EXPECT_EQ(built, 1);
        EXPECT_EQ(window->shownPanel(), Panel::Templates);
        // Only its own items, once each, in the order it added them.
        EXPECT_EQ(shownItems(), templatesItems);
        window->switchPanel(Panel::Welcome, PanelMemory::Forget);
        EXPECT_EQ(shownItems(), welcomeItems);
    }

    // Another document (Revert) gets panels of its own.
    window->switchPanel(Panel::Templates, PanelMemory::Forget);
    QPointer<QWidget> old = kept;
    ModelDocumentFactory models;
    std::unique_ptr<ShellDocument> replacement = models.createNew();
    // The replacement starts on Templates, so the window builds that panel for it right away.
    replacement->setCurrentPanel(Panel::Templates);
    window->replaceDocument(std::move(replacement));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(built, 2);
    EXPECT_EQ(shownItems(), templatesItems);
}

// Kept panels are built in the background with outOfView set, and only after the window has been
// shown and painted its document. Closing the window or replacing the document first builds
// nothing for it.
TEST_F(DocumentWindowTest, KeptPanelsAreBuiltAheadOutOfViewOnceTheWindowHasPaintedItsDocument)
{
    int built = 0;
    QList<bool> outOfView;
    PanelFactory::registerPanel(
        Panel::Templates,
        [&](const PanelContext &context) -> QWidget * {
            ++built;
            outOfView.append(context.outOfView);
            context.toolBar->addWidget(new QLabel(QStringLiteral("templates toolbar")));
            context.toolBar->addAction(QStringLiteral("templates action"));
            return new QLabel(QStringLiteral("templates"));
        },
        PanelReuse::Keep);
    // The toolbar items a user sees.
    auto shownActions = [](DocumentWindow *window) {
        QList<QAction *> shown;
        for (QAction *action : window->toolBar()->actions()) {
            if (action->isVisible())
                shown.append(action);
        }
        return shown;
    };
    // Polls for up to about a second until the count is reached, then waits 20 ms more so an extra
    // build would still be counted.
    auto waitForBuilds = [&built](int count) {
        for (int i = 0; i < 100 && built < count; ++i)
            QTest::qWait(10);
        QTest::qWait(20);
    };

    // A window closed, or a document replaced, before the window was idle
    // builds nothing for it: closed before it painted, and closed once it
    // painted, with the build waiting.
    for (const bool exposed : {false, true}) {
        DocumentWindow *closed = controller->newDocument();
        // Kept a while after it closed, as a window still on its way out.
        closed->setAttribute(Qt::WA_DeleteOnClose, false);
        closed->show();
        if (exposed)
            ASSERT_TRUE(QTest::qWaitForWindowExposed(closed));
        ASSERT_EQ(built, 0);
        ASSERT_TRUE(closed->close());
        QTest::qWait(50);
        EXPECT_EQ(built, 0) << exposed;
        delete closed;
    }

    DocumentWindow *window = controller->newDocument();
    ASSERT_EQ(window->shownPanel(), Panel::Welcome);
    window->show();
    // The document is replaced right after show, so nothing may be built for it at once.
    window->replaceDocument(factory.createNew());
    EXPECT_EQ(built, 0);
    const QList<QAction *> welcomeActions = shownActions(window);
    waitForBuilds(1);
    ASSERT_EQ(built, 1);
    // The build ahead is told it is out of view.
    EXPECT_EQ(outOfView, QList<bool>{true});
    QPointer<QWidget> ahead;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("templates"))
            ahead = label;
    }
    ASSERT_TRUE(ahead);
    EXPECT_FALSE(ahead->isVisible());
    EXPECT_NE(window->panelWidget(), ahead.data());
    EXPECT_EQ(window->shownPanel(), Panel::Welcome);
    // Building ahead adds no visible toolbar items to the welcome page.
    EXPECT_EQ(shownActions(window), welcomeActions);

    // The first switch shows the panel built ahead with its toolbar items.
    window->switchPanel(Panel::Templates, PanelMemory::Forget);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(window->panelWidget(), ahead.data());
    EXPECT_TRUE(ahead->isVisible());
    const QList<QAction *> templatesActions = shownActions(window);
    // The label and the action, the two items the factory added.
    EXPECT_EQ(templatesActions.size(), 2);
    window->switchPanel(Panel::Welcome, PanelMemory::Forget);
    EXPECT_FALSE(shownActions(window).contains(templatesActions.constFirst()));

    // Another document drops it, and it is built again once the window
    // painted the new one.
    window->replaceDocument(factory.createNew());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ahead.isNull());
    waitForBuilds(2);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(outOfView, (QList<bool>{true, true}));
    // A further pause shows that the second build is not followed by a third.
    QTest::qWait(50);
    EXPECT_EQ(built, 2);
    window->setEdited(false);
}

// The slide show starts at index 0 with Previous disabled and the first dot navy. Four Next clicks
// reach index 4, the last of the five dots, where Next is disabled and only that dot is navy.
TEST_F(DocumentWindowTest, SlideShowArrowsAndDots)
{
    DocumentWindow *window = controller->newDocument();
    WelcomeView *page = welcome(window);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->previousButton()->isEnabled());
    EXPECT_EQ(page->dotColorNames().first(), QStringLiteral("OV_Navy"));
    for (int i = 0; i < 4; ++i)
        page->nextButton()->click();
    EXPECT_EQ(page->index(), 4);
    EXPECT_FALSE(page->nextButton()->isEnabled());
    EXPECT_EQ(page->dotColorNames(),
              (QStringList{"OV_Silver", "OV_Silver", "OV_Silver", "OV_Silver", "OV_Navy"}));
    // Leaving the page and coming back starts at the first picture.
    window->switchPanel(Panel::Config, PanelMemory::Forget);
    // Leaving the page and coming back rebuilds it at index 0.
    window->switchPanel(Panel::Welcome, PanelMemory::Forget);
    EXPECT_EQ(welcome(window)->index(), 0);
}

// View-only changes, such as showing and then dismissing the app changelog, leave the window
// unedited. A document edit sets both the edited state and Qt's modified flag.
TEST_F(DocumentWindowTest, OnlyEditsMarkTheDocumentAsEdited)
{
    DocumentWindow *window = controller->newDocument();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*] — Tallyquill"));
    window->document()->setShowAppChangelog(true);
    window->document()->sendViewChange();
    window->releaseNotesView()->doneButton()->click();
    EXPECT_FALSE(window->document()->showAppChangelog());
    EXPECT_FALSE(window->isEdited());
    EXPECT_FALSE(window->isWindowModified());

    window->document()->sendEdit();
    EXPECT_TRUE(window->isEdited());
    EXPECT_TRUE(window->isWindowModified());
    // Undo in no editor leaves the edited state alone.
    controller->menuCommands().action(QStringLiteral("undo"))->trigger();
    EXPECT_TRUE(window->isEdited());
}

TEST_F(DocumentWindowTest, NewDocumentFlaggedForReleaseNotesOpensTheSheet)
{
    // Only the first new document after this gets the release notes sheet. The second gets no
    // sheet and a document of its own.
    factory.notesOnNext = true;
    controller->prepareNewDocument();
    DocumentWindow *first = controller->newDocument();
    EXPECT_NE(first->releaseNotesView(), nullptr);
    DocumentWindow *second = controller->newDocument();
    EXPECT_EQ(second->releaseNotesView(), nullptr);
    EXPECT_NE(first->document(), second->document());
}

// Setting an error and an alert shows each one once through the scripted dialogs, with the error's
// markup kept as written. The error's dismiss action runs once, and both current items are
// cleared.
TEST_F(DocumentWindowTest, ErrorAndAlertPresentersShowTheirItemOnce)
{
    DocumentWindow *window = controller->newDocument();
    int dismissed = 0;
    ErrorAlert error;
    error.message = QStringLiteral("<b>not rich</b>");
    error.dismissAction = [&dismissed]() { ++dismissed; };
    window->errorHandling()->setCurrentAlert(error);
    SaveAlert alert;
    alert.message = QStringLiteral("Saved");
    window->alertHandling()->setCurrentAlert(alert);
    // Events are processed once, so any queued presentation has happened before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Error | <b>not rich</b> | ", "Alert | Saved | "}));
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(window->errorHandling()->currentAlert().has_value());
    EXPECT_FALSE(window->alertHandling()->currentAlert().has_value());
}

} // namespace
} // namespace tq::test
