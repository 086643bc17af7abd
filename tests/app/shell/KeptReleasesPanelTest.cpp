// The releases panel a document window keeps while other panels are shown:
// shown again, it is as a panel built at that moment would be. A window on
// another panel builds it ahead, out of view, once it has painted.

#include "LogCapture.h"
#include "ShellFakes.h"
#include "TabChain.h"

#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/MenuCommands.h"
#include "shell/ModelDocument.h"
#include "shell/PanelFactory.h"
#include "shell/SharedState.h"

#include "model/Change.h"
#include "model/Localization.h"
#include "model/Changelog.h"
#include "model/Release.h"
#include "model/Template.h"
#include "model/Version.h"
#include "platform/UserDefaults.h"
#include "previews/PreviewView.h"
#include "releases/ChangeListRowView.h"
#include "releases/ChangesManagerView.h"
#include "releases/ReleaseEdits.h"
#include "releases/ReleaseEditorView.h"
#include "releases/ReleaseListModel.h"
#include "releases/ReleasesExtension.h"
#include "releases/TQChangeTextEditor.h"
#include "style/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace tq::test {
namespace {

// Each test builds a real controller with one new document window; the window opens on the panel
// that firstPanel() names, and `panel` is that window's releases panel, or null when it opens
// elsewhere.
class KeptReleasesPanelTest : public ::testing::Test
{
protected:
    // Defaults are cleared before the last used panel is stored, so the new window opens on
    // firstPanel() and not on a panel left by an earlier test. firstPanel() is virtual and is
    // called here, after construction, so the derived fixture's override takes effect.
    void SetUp() override
    {
        UserDefaults::standard().clear();
        UserDefaults::standard().setLastUsedPanel(int(firstPanel()));
        UserDefaults::standard().setLastUsedAppBuild(std::numeric_limits<qint32>::max()); // no release notes
        registerReleasesExtension();
        // Made only after the defaults are set, so the document created next reads them.
        controller = std::make_unique<DocumentController>(factory, dialogs, shared, recoveryDir.path());
        window = controller->newDocument();
        window->show();
        changelog = window->document()->changelog();
        // qobject_cast yields null when the shown panel is not a ChangesManagerView, which is what
        // ReleasesPanelBuiltAheadTest relies on when it asserts that `panel` is empty.
        panel = qobject_cast<ChangesManagerView *>(window->panelWidget());
    }
    virtual Panel firstPanel() const { return Panel::Changes; }
    // The controller is reset first, while the Panel::Changes registration and the defaults it was
    // made with still exist. After that the registration and the defaults are cleared, so the next
    // test starts from nothing.
    void TearDown() override
    {
        controller.reset();
        PanelFactory::unregisterPanel(Panel::Changes);
        UserDefaults::standard().clear();
    }
    // PanelMemory::Forget switches without storing the panel as last used. The events processed
    // afterwards let queued work from the switch finish before the test checks anything.
    void show(Panel shown)
    {
        window->switchPanel(shown, PanelMemory::Forget);
        QCoreApplication::processEvents();
    }
    // Writes a release id in the form the stored "last release selection" takes: upper case and
    // without braces.
    static QString idText(const ReleasePtr &release)
    {
        return release->id().toString(QUuid::WithoutBraces).toUpper();
    }

    QTemporaryDir recoveryDir;
    ModelDocumentFactory factory;
    FakeDialogs dialogs;
    SharedState shared;
    std::unique_ptr<DocumentController> controller;
    DocumentWindow *window = nullptr;
    ChangelogPtr changelog;
    ChangesManagerView *panel = nullptr;
};

// The panel is kept while Welcome is shown. On its return it must list the release added meanwhile
// and keep the same selection. Its editor must have a row for the added change, with that change's
// text.
TEST_F(KeptReleasesPanelTest, ShowsWhatWasEditedWhileAnotherPanelWasShown)
{
    ASSERT_TRUE(panel);
    const ReleasePtr edited = panel->selection();
    ASSERT_TRUE(edited);
    show(Panel::Welcome);

    // Edits made elsewhere: a change with its text, a new release.
    const ChangePtr added = ReleaseEdits::addChange(*changelog, edited, TypeEnum::Fixed);
    ReleaseEdits::setChangeText(added, QStringLiteral("Made on another panel"));
    // The text edit alone raises no signal here, so contentChanged is sent by hand, as an editor
    // would send it.
    emit changelog->contentChanged();
    ReleaseEdits::addRelease(*changelog, Version(9, 0, 0, false, 0, QString()));
    QCoreApplication::processEvents();

    show(Panel::Changes);
    // The same widget instance comes back, not a rebuilt one.
    ASSERT_EQ(window->panelWidget(), panel);
    EXPECT_EQ(panel->listModel()->rowCount(), changelog->releases().size());
    EXPECT_EQ(panel->selection(), edited);
    ReleaseEditorView *editor = panel->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->release(), edited);
    const QList<ChangeListRowView *> rows = editor->rows();
    ASSERT_EQ(rows.size(), edited->changes().size());
    EXPECT_EQ(rows.constLast()->change(), added);
    EXPECT_EQ(rows.constLast()->textEditor()->shownText(), QStringLiteral("Made on another panel"));
}

// In a window of the size it opens with, each preview tab beside the
// editor shows its whole title, also with a fourth template; where the tabs
// do not all fit, the bar scrolls to the one chosen.
TEST_F(KeptReleasesPanelTest, PreviewTabsShowTheirWholeTitles)
{
    ASSERT_TRUE(panel);
    // The document's templates plus this fourth make four preview tabs, which the assert below
    // checks.
    TemplateMap templates = changelog->templates();
    const TemplatePtr fourth = Template::create(QStringLiteral("Text"), QStringLiteral("txt"),
                                                QStringLiteral("Text  Template 4"), QStringLiteral("{{title}}"),
                                                AttributedString());
    templates.insert(fourth->idText(), fourth);
    changelog->setTemplates(templates);
    emit changelog->contentChanged();
    // Tab widths are only final once the window is exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();

    QTabBar *bar = panel->previews()->tabs()->tabBar();
    ASSERT_EQ(bar->count(), 4);
    // The style's horizontal tab padding is added to the text width, giving the smallest width
    // that shows the whole title.
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        const QString title = bar->tabText(i);
        SCOPED_TRACE(title.toStdString());
        // TextShowMnemonic measures the title as drawn, so an "&" is not counted as a character.
        EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().size(Qt::TextShowMnemonic, title).width() + padding);
        bar->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // Once the tab is chosen it must lie fully inside the bar's rectangle. When the tabs do
        // not all fit, the bar has to scroll to it.
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
    }
}

// Each time the panel is shown, it must select the remembered release and also publish that
// release to the shared release state. When the remembered release is not in this document, it
// falls back to the first release.
TEST_F(KeptReleasesPanelTest, SelectsAndSharesTheRememberedReleaseEachTimeItIsShown)
{
    ASSERT_TRUE(panel);
    ASSERT_GE(changelog->releases().size(), 1);
    // The second release gives a remembered release that differs from the panel's starting
    // selection.
    const ReleasePtr other = ReleaseEdits::addRelease(*changelog, Version(2, 0, 0, false, 0, QString()));
    QCoreApplication::processEvents();
    const ReleasePtr first = panel->selection();
    ASSERT_TRUE(first);
    ASSERT_NE(first, other);

    const struct {
        const char *what;
        ReleasePtr remembered;
        ReleasePtr expected;
    } cases[] = {
        // Another window of this document selected a release.
        {"a release of this document", other, other},
        // Another document's window selected one of its own: as a new
        // panel, this one starts on the first release.
        {"a release of another document", Release::create(), changelog->releases().constFirst()},
    };
    // Welcome is shown first, so every case begins with the panel hidden. The remembered release
    // is then set both in the defaults and in the shared state, the two places another window
    // would leave it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        show(Panel::Welcome);
        UserDefaults::standard().setLastReleaseSelectionForAppear(idText(c.remembered));
        shared.releaseState.setSelectedRelease(c.remembered);
        show(Panel::Changes);
        ASSERT_EQ(window->panelWidget(), panel);
        EXPECT_EQ(panel->selection(), c.expected);
        EXPECT_EQ(shared.releaseState.selectedRelease(), c.expected);
        ASSERT_TRUE(panel->editor());
        EXPECT_EQ(panel->editor()->release(), c.expected);
        // The list view's current row must follow the selection too, not only the editor.
        EXPECT_EQ(panel->listView()->currentIndex().row(), panel->listModel()->rowOf(c.expected));
    }
}

// Showing the kept panel again must put focus where a new panel would put it: on the release list.
// This holds even when focus was in the editor when the panel was left.
TEST_F(KeptReleasesPanelTest, TheKeyboardGoesToTheFirstControlAsInANewPanel)
{
    ASSERT_TRUE(panel);
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        GTEST_SKIP() << "the platform activates no window";
    show(Panel::Welcome);
    show(Panel::Changes);
    // The release list comes first.
    QWidget *first = QApplication::focusWidget();
    ASSERT_EQ(first, panel->listView());

    // Typing in the editor, then away and back.
    ASSERT_TRUE(panel->editor());
    panel->editor()->descriptionEditor()->setFocus();
    ASSERT_NE(QApplication::focusWidget(), first);
    show(Panel::Welcome);
    // While the panel is hidden, no widget inside it may keep the focus.
    EXPECT_FALSE(panel->isAncestorOf(QApplication::focusWidget()));
    show(Panel::Changes);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// With a web preview shown (HTML or Markdown), Tab goes once around every
// control of the window, the preview's page included, and comes back to
// where it started; Shift+Tab goes the same way back. (The toolbar's
// buttons are no Tab stops.) A release with five
// changes, three of them translated, gives the editor rows made late.
TEST_F(KeptReleasesPanelTest, TabGoesOnceAroundTheWindowWithAWebPreviewShown)
{
    ASSERT_TRUE(panel);
    const ReleasePtr release = panel->selection();
    ASSERT_TRUE(release);
    // Tops the release up to five changes. A release that already has five or more gets none.
    for (int i = int(release->changes().size()); i < 5; ++i) {
        const ChangePtr change = ReleaseEdits::addChange(*changelog, release, TypeEnum::Fixed);
        ReleaseEdits::setChangeText(change, QStringLiteral("Change %1").arg(i));
    }
    // at(0..2) is always in range, because the loop above leaves at least five changes.
    for (int i = 0; i < 3; ++i)
        release->changes().at(i)->addTranslation(QStringLiteral("de"), *changelog);
    emit changelog->contentChanged();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        GTEST_SKIP() << "the platform activates no window";

    for (const QString &kind : {Template::kHTML, Template::kMarkdown}) {
        SCOPED_TRACE(kind.toStdString());
        QTabWidget *tabs = panel->previews()->tabs();
        int tab = -1;
        // Picks the first preview tab whose template has this type; `tab < 0` stops the loop at
        // the first match.
        for (int i = 0; i < tabs->count() && tab < 0; ++i) {
            if (panel->previews()->templateAt(i)->type() == kind)
                tab = i;
        }
        ASSERT_GE(tab, 0);
        tabs->setCurrentIndex(tab);
        // The web view, once its page is up.
        QWidget *page = nullptr;
        // Polls for up to 10 s until the tab holds a QWebEngineView with a focus proxy, the point
        // at which the page can take keyboard focus. The extra 200 ms lets the page settle before
        // keys are sent.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget *widget : tabs->currentWidget()->findChildren<QWidget *>()) {
                if (widget->inherits("QWebEngineView"))
                    page = widget;
            }
            return page && page->focusProxy();
        }, 10000));
        QTest::qWait(200);

        panel->listView()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), panel->listView());
        // The forward round must end back on the list view it started from, and it must reach the
        // web page on the way. 400 is an upper bound on key presses.
        const QList<QWidget *> forward = tabRound(Qt::Key_Tab, 400);
        ASSERT_GE(forward.size(), 3);
        EXPECT_EQ(forward.constLast(), panel->listView()) << described(forward);
        EXPECT_NE(firstReached(forward, page), -1) << described(forward);
        // Every control of the window once.
        const QList<QWidget *> controls = tabStopsOf(window);
        // The last entry is the list view reached again, so it is dropped. Sorting both lists by
        // address compares them without regard to order: a control reached twice, or never, shows
        // up as a difference.
        QList<QWidget *> once = forward.mid(0, forward.size() - 1);
        const auto byAddress = [](QList<QWidget *> widgets) {
            std::sort(widgets.begin(), widgets.end());
            return widgets;
        };
        EXPECT_EQ(described(byAddress(once)), described(byAddress(controls)));

        // Shift+Tab from the same starting point is expected to reach the same widgets in reverse
        // order.
        QList<QWidget *> back = forward;
        std::reverse(back.begin(), back.end());
        ASSERT_EQ(QApplication::focusWidget(), panel->listView());
        EXPECT_EQ(described(tabRound(Qt::Key_Backtab, 400)), described(back));
    }
}

TEST_F(KeptReleasesPanelTest, FollowsAnAppearanceChangeMadeWhileHidden)
{
    ASSERT_TRUE(panel);
    Appearance &appearance = Appearance::instance();
    const Appearance::Theme was = appearance.theme();
    // The scope guard puts the theme back even if an assertion ends the test early, so later tests
    // see the theme they started with.
    const auto restore = qScopeGuard([&appearance, was] { appearance.chooseTheme(was); });
    show(Panel::Welcome);
    // Choosing the opposite of the current scheme makes sure the theme really changes while the
    // panel is hidden.
    appearance.chooseTheme(appearance.scheme() == ColorScheme::Dark ? Appearance::Theme::Light
                                                                      : Appearance::Theme::Dark);
    show(Panel::Changes);

    // As a panel built now, toolbar icons included.
    QToolBar toolBar;
    // A panel built now, with a toolbar of its own, is the reference: the kept panel must match
    // its toolbar icon and its palette.
    PanelContext context = window->panelContext();
    context.toolBar = &toolBar;
    ChangesManagerView fresh(context);
    // Renders the add-release icon at 22×22 and scale 1, so the two toolbars' icons can be
    // compared pixel for pixel. When the action is missing, the result is a null image.
    auto addIcon = [](QToolBar *bar) {
        for (QAction *action : bar->actions()) {
            if (action->objectName() == QLatin1String("toolBarAddRelease"))
                return action->icon().pixmap(QSize(22, 22), 1.0).toImage();
        }
        return QImage();
    };
    // Makes sure the fresh panel put the action on its toolbar; otherwise two null images would
    // compare equal.
    ASSERT_FALSE(addIcon(&toolBar).isNull());
    EXPECT_EQ(addIcon(window->toolBar()), addIcon(&toolBar));
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text})
        EXPECT_EQ(panel->palette().color(role), fresh.palette().color(role)) << int(role);
}

class ReleasesPanelBuiltAheadTest : public KeptReleasesPanelTest
{
protected:
    // The window opens on Welcome, so the releases panel is built ahead and out of view.
    Panel firstPanel() const override { return Panel::Welcome; }
    ChangesManagerView *waitForPanelBuiltAhead()
    {
        // Polls for up to about 2 s (200 × 10 ms) and returns null if no panel appears in that
        // time.
        for (int i = 0; i < 200 && !window->findChild<ChangesManagerView *>(); ++i)
            QTest::qWait(10);
        return window->findChild<ChangesManagerView *>();
    }
    QAction *menuAction(const QString &name) const { return controller->menuCommands().action(name); }
};

// A panel built ahead must neither share its selection, log "onAppear" nor show its toolbar action
// before it is first shown. Once shown by a menu command, it must do all three.
TEST_F(ReleasesPanelBuiltAheadTest, SharesNothingAndLogsNoAppearanceUntilItIsShown)
{
    ASSERT_FALSE(panel);
    const ReleasePtr shared0 = changelog->releases().constFirst();
    const ReleasePtr remembered = ReleaseEdits::addRelease(*changelog, Version(2, 0, 0, false, 0, QString()));
    ASSERT_NE(shared0, remembered);
    shared.releaseState.setSelectedRelease(shared0);
    UserDefaults::standard().setLastReleaseSelectionForAppear(idText(remembered));
    // Menu commands act on the focused window only.
    controller->setFocusedWindow(window);

    // Capturing starts before the wait, so anything logged while the panel is built ahead is
    // caught.
    LogCapture log;
    ChangesManagerView *ahead = waitForPanelBuiltAhead();
    ASSERT_TRUE(ahead);
    EXPECT_FALSE(ahead->isVisible());
    EXPECT_EQ(window->shownPanel(), Panel::Welcome);
    for (const QString &line : log.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("onAppear"))) << line.toStdString();
    EXPECT_EQ(shared.releaseState.selectedRelease(), shared0);
    for (QAction *action : window->toolBar()->actions())
        EXPECT_FALSE(action->isVisible() && action->objectName() == QLatin1String("toolBarAddRelease"));

    // "Add change" adds to the release shared when it was chosen, then shows
    // the panel, which selects and shares the remembered one.
    const qsizetype before0 = shared0->changes().size();
    const qsizetype beforeRemembered = remembered->changes().size();
    log.clear();
    // addChange_5 is the Fixed item. The change goes to the release that is shared when the
    // command runs, and only then does the panel show and share the remembered release.
    menuAction(QStringLiteral("addChange_5"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(shared0->changes().size(), before0 + 1);
    EXPECT_EQ(remembered->changes().size(), beforeRemembered);
    EXPECT_EQ(window->panelWidget(), ahead);
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_EQ(ahead->selection(), remembered);
    EXPECT_EQ(shared.releaseState.selectedRelease(), remembered);
    EXPECT_TRUE(log.texts().filter(QStringLiteral("onAppear")).size() > 0) << log.texts().join(u'\n').toStdString();
    bool addShown = false;
    for (QAction *action : window->toolBar()->actions())
        addShown = addShown || (action->isVisible() && action->objectName() == QLatin1String("toolBarAddRelease"));
    EXPECT_TRUE(addShown);

    // Now that the remembered release is shared, a second change goes to it and not to shared0.
    menuAction(QStringLiteral("addChange_5"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(shared0->changes().size(), before0 + 1);
    EXPECT_EQ(remembered->changes().size(), beforeRemembered + 1);
}

// The panel and editor built ahead are used on the first switch, and they must show edits made
// after they were built.
TEST_F(ReleasesPanelBuiltAheadTest, TheFirstSwitchShowsTheDocumentAsEditedMeanwhile)
{
    ChangesManagerView *ahead = waitForPanelBuiltAhead();
    ASSERT_TRUE(ahead);
    ReleaseEditorView *editorAhead = ahead->editor();

    // Edits made while another panel is shown: a new release, remembered by
    // another window, with a change and its text.
    const ReleasePtr added = ReleaseEdits::addRelease(*changelog, Version(3, 0, 0, false, 0, QString()));
    const ChangePtr change = ReleaseEdits::addChange(*changelog, added, TypeEnum::Fixed);
    ReleaseEdits::setChangeText(change, QStringLiteral("Made while the panel waited"));
    emit changelog->contentChanged();
    // Stored as if another window had selected the new release.
    UserDefaults::standard().setLastReleaseSelectionForAppear(idText(added));
    QCoreApplication::processEvents();

    show(Panel::Changes);
    ASSERT_EQ(window->panelWidget(), ahead);
    EXPECT_EQ(ahead->listModel()->rowCount(), changelog->releases().size());
    EXPECT_EQ(ahead->selection(), added);
    EXPECT_EQ(ahead->listView()->currentIndex().row(), ahead->listModel()->rowOf(added));
    ReleaseEditorView *editor = ahead->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor, editorAhead); // shown with the editor made ahead
    EXPECT_EQ(editor->release(), added);
    const QList<ChangeListRowView *> rows = editor->rows();
    ASSERT_EQ(rows.size(), added->changes().size());
    EXPECT_EQ(rows.constLast()->textEditor()->shownText(), QStringLiteral("Made while the panel waited"));
}

TEST_F(ReleasesPanelBuiltAheadTest, AReplacedDocumentGetsAPanelOfItsOwn)
{
    // QPointer becomes null once the widget is deleted, which is how the old panel's deletion is
    // observed.
    QPointer<ChangesManagerView> first = waitForPanelBuiltAhead();
    ASSERT_TRUE(first);
    ModelDocumentFactory models;
    std::unique_ptr<ShellDocument> replacement = models.createNew();
    replacement->setCurrentPanel(Panel::Welcome);
    const ChangelogPtr replaced = replacement->changelog();
    ReleaseEdits::addRelease(*replaced, Version(7, 0, 0, false, 0, QString()));
    window->replaceDocument(std::move(replacement));
    // Runs pending deleteLater calls, so the old panel's deletion happens before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    ChangesManagerView *second = waitForPanelBuiltAhead();
    ASSERT_TRUE(second);
    show(Panel::Changes);
    ASSERT_EQ(window->panelWidget(), second);
    EXPECT_EQ(second->listModel()->rowCount(), replaced->releases().size());
    EXPECT_TRUE(replaced->releases().contains(second->selection()));
    EXPECT_EQ(shared.releaseState.selectedRelease(), second->selection());
    window->setEdited(false);
}

} // namespace
} // namespace tq::test
