/*
 * Exercises the commit selector panel through real Qt widgets under gtest. The fixture writes a
 * reflog into a repository folder and builds a changelog whose current release holds one change.
 * It creates the selector with a fake folder chooser, a trash-show state, a toolbar and a
 * panel-switch callback that records each request. Tests that expect listed commits must call
 * loadRepository before makeSelector, because it waits for the import's finished signal. Tests
 * then drive rows, toolbar actions, keys and focus, and check the release's changes, categories,
 * the shown rows, animations and what accessibility reports.
 */
#include "git/CommitRowView.h"
#include "git/CommitSelector.h"
#include "git/GitExtension.h"
#include "git/ImportAnimation.h"
#include "git/LazyRowList.h"
#include "releases/ChangeListRowView.h"
#include "releases/TQChangeTextEditor.h"
#include "style/Appearance.h"
#include "style/FocusRing.h"

#include "git/CommitImport.h"
#include "git/GitCommit.h"
#include "git/GitHelper.h"
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "shell/PanelFactory.h"
#include "shell/TrashShowState.h"

#include "FakeFileChooser.h"
#include "ReflogFixture.h"
#include "TabChain.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tq;

namespace {

// What a screen reader is told while it lives: accessibility is on, as a
// screen reader turns it on through the platform, and the controls announced
// as focused are noted. A focus event makes a screen reader read a control
// anew, even when its name is the one it had.
class AccessibilityEvents
{
public:
    // Sets itself as the instance the static handler writes to before installing the handler, so
    // events arriving from then on are recorded. It then activates the platform's accessibility,
    // if there is any, so QAccessible::isActive() is true and updates are sent.
    AccessibilityEvents()
    {
        s_current = this;
        QAccessible::installUpdateHandler(&AccessibilityEvents::note);
        if (QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
    }
    // Undoes the constructor in reverse order: deactivates the platform, removes the handler, and
    // only then clears s_current, so the handler never runs against a destroyed instance.
    ~AccessibilityEvents()
    {
        if (QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        s_current = nullptr;
    }

    // Announced objects in arrival order; QPointer nulls an entry whose object is destroyed, so
    // later contains() checks never touch a dead object.
    QList<QPointer<QObject>> focused;

private:
    // Receives every accessibility update but keeps only Focus events, and nothing while no
    // instance is live.
    static void note(QAccessibleEvent *event)
    {
        if (s_current && event->type() == QAccessible::Focus)
            s_current->focused.append(event->object());
    }
    // The one instance the static handler reports to; inline static, so it needs no definition
    // outside the class.
    static inline AccessibilityEvents *s_current = nullptr;
};

// What a screen reader reads at a control: its name and description.
QString readAt(QWidget *widget)
{
    // With no interface the read is an empty string. Otherwise name and description are joined by
    // a newline, so a contains() check matches text in either part.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    return node ? node->text(QAccessible::Name) + QLatin1Char('\n') + node->text(QAccessible::Description) : QString();
}

// Fixture shared by every selector test; each test gets a fresh folder, changelog and toolbar.
class CommitSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installs the loader that Changelog::loadCommits uses; TearDown replaces it with an empty
        // one so no later test inherits it.
        GitHelper::installCommitLoader();
        m_release = Release::create();
        // One existing change, so the change list has a row before any import and each import
        // brings the count to 2.
        m_release->setChanges({Change::create(TypeEnum::Fixed, QStringLiteral("Earlier fix"))});
        m_changelog = std::make_shared<Changelog>(QUuid::createUuid(), Config::create(), QList<ReleasePtr>{m_release},
                                                  TemplateMap{});
        // Imports add their changes to the current release, so it must be set before any import.
        m_changelog->setCurrentRelease(m_release);
        m_ui = Category::create(QStringLiteral("UI"));
        // Only "UI" is configured: the ui commit matches it, while "api" and a missing scope match
        // nothing, which decides which rows offer "Create it".
        m_changelog->config()->setCategoryList({m_ui});
        // Three commit lines and one checkout line; the tests expect 3 listed commits, so the
        // checkout line yields none.
        m_repository.writeLines({
            test::reflogLine(test::commitHash(1), QStringLiteral("commit: ✨feat(ui): new toolbar")),
            test::reflogLine(test::commitHash(2), QStringLiteral("checkout: moving from main to dev")),
            test::reflogLine(test::commitHash(3), QStringLiteral("commit: 🐞fix(api): crash on start")),
            test::reflogLine(test::commitHash(4), QStringLiteral("commit: docs: guide")),
        });
    }
    // Clears the commit loader set up in SetUp.
    void TearDown() override { Changelog::setCommitLoader({}); }

    // Points the config at the folder, starts a load and waits up to 20 s for the import's
    // finished signal. The spy is made after loadCommits returns, so finished must arrive later
    // through the event loop.
    void loadRepository()
    {
        m_changelog->config()->setGitPath(m_repository.path());
        m_changelog->loadCommits();
        CommitImport *import = CommitImport::of(*m_changelog);
        QSignalSpy finished(import, &CommitImport::finished);
        ASSERT_TRUE(finished.wait(20000));
    }

    // The panel with its toolbar apart, or as the document window shows it:
    // the toolbar above the panel in one window.
    enum class Host { Alone, Window };
    // Builds the services from fixture members; switchPanel appends each requested panel to
    // m_switched, which the Close and Escape checks read. In Window mode the window's own toolbar
    // replaces m_toolBar, so the buttons and the panel share one window and one tab chain.
    std::unique_ptr<CommitSelector> makeSelector(Host host = Host::Alone)
    {
        CommitSelectorServices services;
        services.changelog = m_changelog;
        services.chooser = &m_chooser;
        services.trash = &m_trash;
        services.toolBar = &m_toolBar;
        services.switchPanel = [this](Panel panel) { m_switched.append(panel); };
        if (host == Host::Window) {
            m_window = std::make_unique<QMainWindow>();
            services.toolBar = m_window->addToolBar(QStringLiteral("Toolbar"));
        }
        auto selector = std::make_unique<CommitSelector>(services);
        if (host == Host::Window) {
            m_window->setCentralWidget(selector.get());
            m_window->resize(1100, 660);
            m_window->show();
            return selector;
        }
        selector->resize(1100, 600);
        selector->show();
        return selector;
    }

    // The toolbar's button for one of the panel's actions.
    static QWidget *buttonOf(QAction *action)
    {
        // associatedObjects lists every widget the action was added to; the first QToolButton is
        // its toolbar button. The result is null when no toolbar holds the action.
        for (QObject *user : action->associatedObjects()) {
            if (auto *button = qobject_cast<QToolButton *>(user))
                return button;
        }
        return nullptr;
    }

    CommitRowView *commitRow(CommitSelector &selector, int index)
    {
        // Null when the lazy list has no widget for that index, as for index 999 once the list
        // holds only two commits; callers check for it.
        return qobject_cast<CommitRowView *>(selector.commitList()->rowWidget(index));
    }

    // Folder holding the reflog written in SetUp; a test may rewrite its lines before calling
    // loadRepository.
    test::RepositoryFolder m_repository;
    ReleasePtr m_release;
    CategoryPtr m_ui;
    ChangelogPtr m_changelog;
    test::FakeFileChooser m_chooser;
    // Shared trash-show state; toggling it makes the selector rebuild its change rows.
    TrashShowState m_trash;
    // Toolbar used in Host::Alone mode; the path label is found in it by object name.
    QToolBar m_toolBar;
    // Panels requested through switchPanel, in order; tests clear it before each case.
    QList<Panel> m_switched;
    // Set only by makeSelector(Host::Window).
    std::unique_ptr<QMainWindow> m_window;
};

} // namespace

// Four reflog lines give three rows, newest first: ids 4, 3, 1.
TEST_F(CommitSelectorTest, ListsCommitsNewestFirstWithTheirCategories)
{
    loadRepository();
    auto selector = makeSelector();
    ASSERT_EQ(selector->shownCommits().size(), 3);
    // Expected text for each row. The prefix up to the colon is removed from the message, so a
    // scoped subject keeps its leading space. The matched "UI" row needs no switch, while the
    // unmatched scope and the empty scope offer "Create it".
    const struct {
        QString id;
        QString message;
        QString category;
        bool offersCreate;
    } rows[] = {
        {QStringLiteral("00000004"), QStringLiteral("guide"), QStringLiteral("Category  not configurated. "), true},
        {QStringLiteral("00000003"), QStringLiteral(" crash on start"), QStringLiteral("Category api not configurated. "), true},
        {QStringLiteral("00000001"), QStringLiteral(" new toolbar"), QStringLiteral("UI"), false},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CommitRowView *row = commitRow(*selector, i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->idText(), rows[i].id);
        EXPECT_EQ(row->messageText(), rows[i].message);
        EXPECT_EQ(row->categoryText(), rows[i].category);
        // isVisibleTo(row) checks whether the switch is shown inside the row, regardless of
        // whether the row itself is on screen.
        EXPECT_EQ(row->createSwitch()->isVisibleTo(row), rows[i].offersCreate);
        EXPECT_FALSE(row->importButton()->accessibleName().isEmpty());
    }
}

// Imports all three commits in turn and checks the change made each time, the categories and the
// list left over.
TEST_F(CommitSelectorTest, ImportingMakesAChangeOfTheCurrentRelease)
{
    loadRepository();
    auto selector = makeSelector();
    QSignalSpy edits(m_changelog.get(), &Changelog::contentChanged);

    // "api" matches no category: with "Create it" on, importing creates it.
    CommitRowView *apiRow = commitRow(*selector, 1);
    ASSERT_NE(apiRow, nullptr);
    // Turning the switch on sets the commit's useCategory flag, which makes the import create
    // "api"; the category count goes from 1 to 2.
    apiRow->createSwitch()->click();
    EXPECT_TRUE(apiRow->commit()->useCategory());
    QTest::mouseClick(apiRow->importButton(), Qt::LeftButton);

    // The earlier change plus the imported one, appended last in the release.
    ASSERT_EQ(m_release->changes().size(), 2);
    const ChangePtr made = m_release->changes().last();
    EXPECT_EQ(made->type(), TypeEnum::Fixed);
    EXPECT_EQ(made->content(), QStringLiteral(" crash on start"));
    EXPECT_EQ(made->commit(), QStringLiteral("00000003"));
    ASSERT_NE(made->category(), nullptr);
    EXPECT_EQ(made->category()->title(), QStringLiteral("api"));
    EXPECT_EQ(m_changelog->config()->categoryList().size(), 2);
    EXPECT_GE(edits.size(), 1);

    // The commit left the list; the change heads the left list.
    ASSERT_EQ(selector->shownCommits().size(), 2);
    EXPECT_EQ(commitRow(*selector, 1)->idText(), QStringLiteral("00000001"));
    // The panel shows the newest change first, though the release holds it last.
    ASSERT_EQ(selector->shownChanges().size(), 2);
    EXPECT_EQ(selector->shownChanges().first(), made);
    ASSERT_EQ(selector->changeRows().size(), 2);
    EXPECT_EQ(selector->changeRows().first()->change(), made);

    // A linked commit keeps its category and creates none; "Create it" off
    // with an unmatched word makes a change without category.
    QTest::mouseClick(commitRow(*selector, 1)->importButton(), Qt::LeftButton);
    EXPECT_EQ(m_release->changes().last()->category(), m_ui);
    QTest::mouseClick(commitRow(*selector, 0)->importButton(), Qt::LeftButton);
    EXPECT_EQ(m_release->changes().last()->category(), nullptr);
    EXPECT_EQ(m_release->changes().last()->type(), TypeEnum::Docs);
    EXPECT_EQ(m_changelog->config()->categoryList().size(), 2);
    EXPECT_TRUE(selector->shownCommits().isEmpty());

    // Loading the folder again brings none of them back.
    loadRepository();
    EXPECT_TRUE(selector->shownCommits().isEmpty());
}

// The selector's change rows are narrow: a long text grows its row up to the
// display's greatest height and then shows its first lines with "…", never
// a text cut at the top and the bottom.
TEST_F(CommitSelectorTest, LongChangeTextsShowTheirBeginningInNarrowRows)
{
    const QString shortText = QStringLiteral("Short");
    const QString longText = QStringLiteral(
        "The export writes every release of the document with its changes, translations and tags, keeps the "
        "order the user chose, and marks what was published last so that the next run starts from there");
    // A short text that fits and a long one that must be cut, so both paths of the display are
    // checked.
    m_release->setChanges({Change::create(TypeEnum::Fixed, shortText), Change::create(TypeEnum::Feature, longText)});
    auto selector = makeSelector();
    // Lets layout settle so the displays have their final sizes before measuring.
    QTest::qWait(50);
    for (ChangeListRowView *row : selector->changeRows()) {
        const TQChangeTextEditor *editor = row->textEditor();
        const QLabel *display = editor->display();
        const QString full = row->change()->content();
        const QString shown = editor->shownText();
        const QRect area = display->contentsRect();
        // Height the shown text needs when word-wrapped at the display's width; the 100000 height
        // leaves it unbounded, so only the text limits it.
        const QRect needed = display->fontMetrics().boundingRect(QRect(0, 0, area.width(), 100000),
                                                                 Qt::AlignLeft | Qt::TextWordWrap, shown);
        EXPECT_LE(needed.height(), area.height()) << full.toStdString();
        if (full == shortText) {
            EXPECT_EQ(shown, shortText);
            continue;
        }
        // The long text's row stops growing at 120 pixels instead of fitting the whole text.
        EXPECT_LE(display->height(), 120);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        // chopped(1) drops the "…" and trimmed() drops any space before it; what remains must be a
        // prefix of the full text, so the cut falls only at the end.
        EXPECT_TRUE(full.startsWith(shown.chopped(1).trimmed())) << shown.toStdString();
        // More than 20 characters survive, so the display shows real text, not just the ellipsis.
        EXPECT_GT(shown.size(), 20);
        // The whole text is what the display holds and what the editor edits.
        EXPECT_EQ(display->text(), full);
    }
}

// The import changes the model at once and shows itself in one second, easing
// in and out: the new change's row fades in, a picture of the
// commit's row fades out; afterwards both leave nothing behind.
TEST_F(CommitSelectorTest, ImportIsShownByAOneSecondAnimation)
{
    loadRepository();
    auto selector = makeSelector();
    QTest::qWait(50);
    QWidget *viewport = selector->commitList()->viewport();
    // Collects direct QLabel children of the viewport that hold a pixmap, which is how the leaving
    // commit row's picture appears.
    const auto pictures = [viewport]() {
        QList<QLabel *> found;
        for (QLabel *label : viewport->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!label->pixmap().isNull())
                found.append(label);
        }
        return found;
    };
    // None before the import, so any picture found later comes from it.
    ASSERT_TRUE(pictures().isEmpty());

    // Imports the docs commit; the model changes at once, before any animation ends.
    QTest::mouseClick(commitRow(*selector, 0)->importButton(), Qt::LeftButton);
    ASSERT_EQ(m_release->changes().size(), 2);
    ChangeListRowView *row = selector->changeRows().first();
    ASSERT_EQ(row->change(), m_release->changes().last());

    // The fade-in animation is a direct child of the new row and drives its opacity effect.
    auto *appearing = row->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(appearing);
    EXPECT_EQ(appearing->state(), QAbstractAnimation::Running);
    EXPECT_EQ(appearing->duration(), 1000);
    EXPECT_EQ(appearing->easingCurve().type(), QEasingCurve::InOutQuad);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(row->graphicsEffect());
    ASSERT_TRUE(effect);
    // Opacity below 1 just after the click shows the row is still fading in.
    EXPECT_LT(effect->opacity(), 1.0);

    const QList<QLabel *> leaving = pictures();
    ASSERT_EQ(leaving.size(), 1);
    // QPointer turns null when the picture is deleted, which lets the test wait for its removal.
    QPointer<QLabel> picture = leaving.first();
    auto *fading = picture->findChild<QPropertyAnimation *>();
    ASSERT_TRUE(fading);
    EXPECT_EQ(fading->duration(), 1000);
    EXPECT_EQ(fading->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_EQ(fading->state(), QAbstractAnimation::Running);

    QSignalSpy finished(appearing, &QAbstractAnimation::finished);
    ASSERT_TRUE(finished.wait(10000));
    // Once the fade ends the row drops its opacity effect, so it paints as any other row.
    EXPECT_EQ(row->graphicsEffect(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture.isNull(); }, 10000));
    EXPECT_TRUE(pictures().isEmpty());
}

// The trash-show state decides both which changes are listed and their order.
TEST_F(CommitSelectorTest, TrashSwitchOrdersTheChanges)
{
    auto a = Change::create(TypeEnum::Feature, QStringLiteral("A"));
    auto b = Change::create(TypeEnum::Feature, QStringLiteral("B"));
    auto c = Change::create(TypeEnum::Feature, QStringLiteral("C"));
    // b is trashed: hidden while trash is off, listed while it is on.
    b->setTrash(true);
    m_release->setChanges({a, b, c});
    auto selector = makeSelector();
    const auto rowChanges = [&selector]() {
        QList<ChangePtr> changes;
        for (ChangeListRowView *row : selector->changeRows())
            changes.append(row->change());
        return changes;
    };
    // With trash hidden the rows run newest first (c, a); with it shown they follow the release
    // order (a, b, c).
    EXPECT_EQ(rowChanges(), (QList<ChangePtr>{c, a}));
    m_trash.setTrashShow(true);
    EXPECT_EQ(rowChanges(), (QList<ChangePtr>{a, b, c}));
    m_trash.setTrashShow(false);
    EXPECT_EQ(rowChanges(), (QList<ChangePtr>{c, a}));
}

TEST_F(CommitSelectorTest, ToolbarChoosesTheRepositoryAndCloses)
{
    auto selector = makeSelector();
    // Before a folder is chosen the label shows a placeholder.
    EXPECT_EQ(selector->pathText(), QStringLiteral("Git Repository"));
    QSignalSpy edits(m_changelog.get(), &Changelog::contentChanged);

    // Cancelled: nothing changes.
    selector->repositoryAction()->trigger();
    ASSERT_EQ(m_chooser.folderRequests.size(), 1);
    EXPECT_EQ(m_chooser.folderRequests[0].title, QStringLiteral("The Repository Folder"));
    EXPECT_EQ(m_chooser.folderRequests[0].prompt, QStringLiteral("Select"));
    EXPECT_EQ(m_chooser.folderRequests[0].message, QStringLiteral("Select the folder with your repository"));
    EXPECT_FALSE(m_changelog->config()->gitPath());
    EXPECT_TRUE(m_changelog->config()->bookmarkData().isEmpty());
    EXPECT_TRUE(edits.isEmpty());

    // Now the fake returns the repository folder.
    m_chooser.folder = QUrl::fromLocalFile(m_repository.path());
    // The spy is made before the trigger because choosing a folder starts the import.
    QSignalSpy finished(CommitImport::of(*m_changelog), &CommitImport::finished);
    selector->repositoryAction()->trigger();
    const QString folder = QFileInfo(m_repository.path()).absoluteFilePath();
    // The stored path is absolute, bookmark data is filled, and one contentChanged reports the
    // config edit.
    EXPECT_EQ(m_changelog->config()->gitPath(), folder);
    EXPECT_FALSE(m_changelog->config()->bookmarkData().isEmpty());
    EXPECT_EQ(edits.size(), 1);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(selector->shownCommits().size(), 3);
    // The label shows the reflog file inside the folder rather than the folder itself.
    EXPECT_EQ(selector->pathText(), folder + QStringLiteral("/.git/logs/HEAD"));
    auto *path = m_toolBar.findChild<QLabel *>(QStringLiteral("reflogPath"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(), folder + QStringLiteral("/.git/logs/HEAD"));

    // Close asks for the changes panel through switchPanel.
    selector->closeAction()->trigger();
    EXPECT_EQ(m_switched, QList<Panel>{Panel::Changes});
}

TEST_F(CommitSelectorTest, ThousandCommitsMakeOnlyVisibleRows)
{
    QList<GitCommitPtr> commits;
    // Ids are zero-padded to 8 digits, so commit 999 has id "00000999".
    for (int i = 0; i < 1000; ++i)
        commits.append(GitCommit::create(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("m%1").arg(i)));
    m_changelog->setCommitList(commits);
    auto selector = makeSelector();
    // Fewer than 40 row widgets exist for 1000 commits: only rows near the visible area are built.
    const int rows = int(selector->findChildren<CommitRowView *>().size());
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 40);
    // Scrolling to the last row reuses widgets, so the count stays the same.
    selector->commitList()->scrollToRow(999);
    CommitRowView *last = commitRow(*selector, 999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->idText(), QStringLiteral("00000999"));
    EXPECT_EQ(int(selector->findChildren<CommitRowView *>().size()), rows);

    // The list shrinks under the rows: no row points past its end.
    m_changelog->setCommitList(commits.mid(0, 2));
    EXPECT_EQ(commitRow(*selector, 999), nullptr);
    ASSERT_NE(commitRow(*selector, 1), nullptr);
    EXPECT_EQ(commitRow(*selector, 1)->idText(), QStringLiteral("00000001"));
}

// Tab goes once around every control of the panel as it is read: the
// toolbar's "Repository" and "Close", each change's controls, also those of a
// change row made after the panel came up, then the commits', and comes back
// where it started; Shift+Tab goes the same way back.
TEST_F(CommitSelectorTest, TabGoesOnceAroundThePanelAndShiftTabTheSameWayBack)
{
    loadRepository();
    auto selector = makeSelector(Host::Window);
    QApplication::setActiveWindow(m_window.get());
    // Focus checks need an active window; on platforms without one the test is skipped.
    if (!QTest::qWaitForWindowActive(m_window.get()))
        GTEST_SKIP() << "the platform activates no window";
    // Adds a change after the panel exists and signals contentChanged so the panel builds its row;
    // its controls must join the tab chain too.
    QList<ChangePtr> changes = m_release->changes();
    changes.append(Change::create(TypeEnum::Feature, QStringLiteral("Made later")));
    m_release->setChanges(changes);
    emit m_changelog->contentChanged();
    QCoreApplication::processEvents();
    ASSERT_EQ(selector->changeRows().size(), 2);

    QWidget *repository = buttonOf(selector->repositoryAction());
    QWidget *close = buttonOf(selector->closeAction());
    ASSERT_TRUE(repository && close);
    repository->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), repository);
    // The round is expected to end back on Repository, so dropping the last entry leaves each stop
    // once.
    const QList<QWidget *> forward = test::tabRound(Qt::Key_Tab, 300);
    ASSERT_GE(forward.size(), 3);
    EXPECT_EQ(forward.constLast(), repository) << test::described(forward);
    QList<QWidget *> once = forward.mid(0, forward.size() - 1);
    // Index 0 is Repository and index 1 is Close.
    EXPECT_EQ(once.value(1), close) << test::described(forward);

    // Both lists are sorted by pointer, so the comparison ignores order and only checks that the
    // round reached exactly the window's tab stops.
    QList<QWidget *> controls = test::tabStopsOf(m_window.get());
    std::sort(controls.begin(), controls.end());
    QList<QWidget *> reached = once;
    std::sort(reached.begin(), reached.end());
    EXPECT_EQ(reached, controls) << test::described(forward);

    // Each change's controls, then the commits'.
    const auto inChange = [&](QWidget *widget, int row) { return selector->changeRows().at(row)->isAncestorOf(widget); };
    // Index in once of the first match, or once.size() if none matches.
    const auto firstOf = [&](const std::function<bool(QWidget *)> &in) {
        return std::find_if(once.cbegin(), once.cend(), in) - once.cbegin();
    };
    // Index of the last match: a reverse iterator is mapped back to a forward index. With 10
    // entries and the last match at index 7, find_if stops 2 steps from crbegin, giving 10 - 2 - 1
    // = 7.
    const auto lastOf = [&](const std::function<bool(QWidget *)> &in) {
        return once.crend() - std::find_if(once.crbegin(), once.crend(), in) - 1;
    };
    const auto inCommits = [&](QWidget *widget) { return selector->commitList()->isAncestorOf(widget); };
    // The panel's first control comes right after the two toolbar buttons.
    EXPECT_EQ(firstOf([&](QWidget *w) { return selector->isAncestorOf(w); }), 2) << test::described(forward);
    EXPECT_LT(lastOf([&](QWidget *w) { return inChange(w, 0); }), firstOf([&](QWidget *w) { return inChange(w, 1); }));
    EXPECT_LT(lastOf([&](QWidget *w) { return inChange(w, 1); }), firstOf(inCommits));

    // Shift+Tab from Repository must visit the same stops in reverse; the reversed list also
    // starts and ends at Repository.
    QList<QWidget *> back = forward;
    std::reverse(back.begin(), back.end());
    ASSERT_EQ(QApplication::focusWidget(), repository);
    EXPECT_EQ(test::tabRound(Qt::Key_Backtab, 300), back);
}

// Every commit row has the same import button and "Create it" switch: each
// names the commit it acts on, so the rows can be told apart by ear.
TEST_F(CommitSelectorTest, EachRowsControlsNameTheirCommit)
{
    loadRepository();
    auto selector = makeSelector();
    ASSERT_EQ(selector->shownCommits().size(), 3);
    // Checks both per-row controls the same way; widgets hidden in a row are skipped.
    for (const char *control : {"import button", "Create it switch"}) {
        SCOPED_TRACE(control);
        const bool import = std::string(control) == "import button";
        QStringList read;
        for (int i = 0; i < 3; ++i) {
            CommitRowView *row = commitRow(*selector, i);
            ASSERT_TRUE(row);
            QWidget *widget = import ? static_cast<QWidget *>(row->importButton()) : row->createSwitch();
            // A linked commit has no switch.
            if (!widget->isVisibleTo(row))
                continue;
            read.append(readAt(widget));
            // Each read includes the row's trimmed commit message.
            EXPECT_TRUE(read.constLast().contains(row->commit()->commitMessage().trimmed())) << read.constLast().toStdString();
        }
        EXPECT_GE(read.size(), 2);
        read.removeDuplicates();
        // After removing duplicates, the three import reads stay distinct; only two switch reads
        // exist, because the UI row hides its switch.
        EXPECT_EQ(read.size(), import ? 3 : 2) << read.join(QStringLiteral(" | ")).toStdString();
    }
}

// Space on a focused import button: the commit goes, and the focus stays on
// a control that names a commit still listed, the one above after the last
// and the next one otherwise, even one of the same subject; a screen reader
// is told of it.
TEST_F(CommitSelectorTest, AfterAnImportTheFocusNamesACommitStillListed)
{
    // Two commits share a subject, so focus landing on the other one must still name a commit that
    // is listed.
    m_repository.writeLines({
        test::reflogLine(test::commitHash(1), QStringLiteral("commit: ✨feat(ui): new toolbar")),
        test::reflogLine(test::commitHash(5), QStringLiteral("commit: 🐞fix: typo")),
        test::reflogLine(test::commitHash(6), QStringLiteral("commit: 🐞fix: typo")),
    });
    loadRepository();
    auto selector = makeSelector(Host::Window);
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowActive(m_window.get()))
        GTEST_SKIP() << "the platform activates no window";
    ASSERT_EQ(selector->shownCommits().size(), 3);
    // Cases run in order on one selector: importing row 2 (the oldest) leaves the two "typo" rows,
    // then row 0 is imported ahead of its twin.
    const struct {
        int imported;
        const char *what;
    } cases[] = {
        {2, "the last commit"},
        {0, "a commit followed by one of the same subject"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CommitRowView *row = commitRow(*selector, c.imported);
        ASSERT_TRUE(row);
        const GitCommitPtr commit = row->commit();
        row->importButton()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), row->importButton());

        // Made after the focus is set, so it records only focus announced by the import.
        AccessibilityEvents events;
        ASSERT_TRUE(QAccessible::isActive());
        QTest::keyClick(row->importButton(), Qt::Key_Space);
        ASSERT_FALSE(selector->shownCommits().contains(commit));

        QWidget *focus = QApplication::focusWidget();
        CommitRowView *focusedRow = nullptr;
        // Finds the listed row that contains the new focus widget.
        for (int i = 0; i < selector->shownCommits().size(); ++i) {
            if (focus && commitRow(*selector, i) && commitRow(*selector, i)->isAncestorOf(focus))
                focusedRow = commitRow(*selector, i);
        }
        ASSERT_TRUE(focusedRow) << test::described({focus});
        // The row must differ from the imported commit even when the subject is the same.
        ASSERT_NE(focusedRow->commit(), commit);
        const QString read = readAt(focus);
        EXPECT_TRUE(read.contains(focusedRow->commit()->commitMessage().trimmed())) << read.toStdString();
        EXPECT_TRUE(events.focused.contains(focus)) << read.toStdString();
    }
}

// A keyboard user reaches "Repository" with Shift+Tab from the changes, sees
// the focus ring on it, and presses it with Return, Enter or Space: the
// folder chooser opens.
TEST_F(CommitSelectorTest, TheKeyboardReachesAndPressesRepository)
{
    // The application's style draws the ring.
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
    auto selector = makeSelector(Host::Window);
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowActive(m_window.get()))
        GTEST_SKIP() << "the platform activates no window";
    ASSERT_FALSE(selector->changeRows().isEmpty());
    QWidget *repository = buttonOf(selector->repositoryAction());
    ASSERT_TRUE(repository);

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // Each pass starts again from the first change's selection box.
        selector->changeRows().constFirst()->selectionBox()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> walked{QApplication::focusWidget()};
        // Shift+Tab until Repository is reached, stopping if focus is lost or a widget repeats, so
        // the loop ends even if Repository is unreachable.
        while (QApplication::focusWidget() != repository && !walked.contains(nullptr)
               && walked.count(QApplication::focusWidget()) < 2) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            walked.append(QApplication::focusWidget());
        }
        ASSERT_EQ(QApplication::focusWidget(), repository) << test::described(walked);
        QCoreApplication::processEvents();
        const FocusRing *ring = nullptr;
        // Keeps the last FocusRing that is attached to a widget.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *candidate = qobject_cast<FocusRing *>(widget); candidate && candidate->widget())
                ring = candidate;
        }
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->widget(), repository);
        EXPECT_TRUE(QTest::qWaitFor([ring] { return ring->isVisible(); }, 2000));

        const qsizetype asked = m_chooser.folderRequests.size();
        // Enter is sent with the keypad modifier, as the keypad key carries it.
        QTest::keyClick(repository, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(m_chooser.folderRequests.size(), asked + 1);
    }
    // None of the keys closed the panel.
    EXPECT_TRUE(m_switched.isEmpty());
}

// Escape closes the panel to the changes panel as "Close" does, from its
// controls and from its toolbar's buttons; a change text being edited uses
// the first Escape to end editing.
TEST_F(CommitSelectorTest, EscapeClosesThePanelUnlessAControlUsesIt)
{
    loadRepository();
    auto selector = makeSelector(Host::Window);
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowActive(m_window.get()))
        GTEST_SKIP() << "the platform activates no window";
    ASSERT_FALSE(selector->changeRows().isEmpty());
    ASSERT_NE(commitRow(*selector, 0), nullptr);
    TQChangeTextEditor *text = selector->changeRows().constFirst()->textEditor();

    // Escape from each of these closes the panel, from the lists and from both toolbar buttons.
    const struct {
        const char *where;
        std::function<QWidget *()> focus;
    } cases[] = {
        {"a commit's import button", [&] { return commitRow(*selector, 0)->importButton(); }},
        {"a change's selection box", [&] { return selector->changeRows().constFirst()->selectionBox(); }},
        {"a change's text", [&] { return static_cast<QWidget *>(text); }},
        {"Repository", [&] { return buttonOf(selector->repositoryAction()); }},
        {"Close", [&] { return buttonOf(selector->closeAction()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        m_switched.clear();
        QWidget *focus = c.focus();
        ASSERT_TRUE(focus);
        focus->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_EQ(m_switched, QList<Panel>{Panel::Changes});
    }

    // Editing a change's text: the first Escape ends editing, the next one
    // closes.
    m_switched.clear();
    // Editing moves focus into the editor, which takes the first Escape.
    text->startEditing();
    ASSERT_TRUE(text->isEditing());
    QPlainTextEdit *editor = text->editor();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(text->isEditing());
    EXPECT_TRUE(m_switched.isEmpty());
    // The second Escape goes to wherever focus went after editing ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(m_switched, QList<Panel>{Panel::Changes});
}

TEST(GitExtension, RegistersTheCommitSelectorPanel)
{
    // Registers the extension and checks that the factory can make the panel. It then clears the
    // commit loader, as the fixture's TearDown does, since this test uses no fixture.
    registerGitExtension();
    EXPECT_TRUE(PanelFactory::hasPanel(Panel::CommitSelector));
    Changelog::setCommitLoader({});
}
