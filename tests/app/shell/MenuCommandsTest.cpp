/*
 * Tests the menu commands through ShellFixture's controller. Actions are found by object name
 * through action() and triggered directly; each test then checks enabled and checked states, the
 * focused window's shown panel and edited mark, shared state, stored defaults, and what the fake
 * dialogs recorded. Titles are compared after passing through shown(). Tests that need a truly
 * active window or keyboard focus skip themselves when the platform provides neither. The menu
 * order checked first also fixes the indexes used later: menus().at(4) is Changelog and at(5) is
 * Window.
 */
#include "ShellFixture.h"

#include "LogCapture.h"

#include "style/Appearance.h"
#include "style/MenuButtonStyling.h"
#include "shell/DocumentWindow.h"
#include "shell/PanelFactory.h"
#include "shell/RecentFiles.h"
#include "shell/ReleaseNotesView.h"

#include "model/Release.h"
#include "platform/AppIdentity.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>

#include <functional>
#include <QTemporaryDir>

namespace tq::test {
namespace {

using MenuCommandsTest = ShellFixture;

TEST_F(MenuCommandsTest, MenuTreeHasTheTitlesAndShortcuts)
{
    QStringList titles;
    for (QMenu *menu : controller->menuCommands().menus())
        titles.append(shown(menu->title()));
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Format", "View", "Changelog", "Window", "Help"}));

    struct Item {
        const char *name;
        const char *text;
        const char *shortcut;
    };
    // Each entry holds an object name, its shown text and its portable shortcut text. An empty
    // shortcut means the item has none, because an empty QKeySequence prints as an empty string.
    const Item items[] = {
        {"newDocument", "New", "Ctrl+N"},
        {"openDocument", "Open…", "Ctrl+O"},
        {"saveDocument", "Save", "Ctrl+S"},
        {"saveDocumentAs", "Save As…", "Ctrl+Shift+S"},
        {"closeWindow", "Close", "Ctrl+W"},
        {"quit", "Quit", "Ctrl+Q"},
        {"undo", "Undo", "Ctrl+Z"},
        {"redo", "Redo", "Ctrl+Shift+Z"},
        {"showTrash", "Show Items in the Trash", "Alt+Z"},
        {"hideTrash", "Hide Items in the Trash", "Alt+Shift+Z"},
        {"settings", "Settings…", "Ctrl+,"},
        {"showReleases", "Show Releases", "Ctrl+1"},
        {"showPublisher", "Show Publisher", "Ctrl+2"},
        {"showTemplates", "Show Templates", "Ctrl+3"},
        {"showConfiguration", "Show Configuration", "Ctrl+4"},
        {"addRelease", "Add Release", "Ctrl+Shift+R"},
        {"addChange_0", "🚨 Breaking", "Alt+Shift+B"},
        {"addChange_1", "✨ Feature", "Alt+Shift+A"},
        {"addChange_5", "🐞 Fixed", "Alt+Shift+F"},
        {"addChange_8", "🚫 Deprecated", "Alt+Shift+E"},
        {"addChange_9", "❌ Removed", "Alt+Shift+R"},
        {"publishChangelog", "Publish the changelog", "Ctrl+Shift+P"},
        {"darkMode", "Dark mode", ""},
        {"lightMode", "Light mode", ""},
        {"systemMode", "System mode", ""},
        {"help", "Tallyquill Help", "F1"},
        {"support", "Visit Support Center", ""},
        {"releaseNotes", "Release Notes", ""},
        {"showWelcome", "Show Welcome", ""},
    };
    for (const Item &item : items) {
        QAction *found = action(item.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(shown(found->text()), QString::fromUtf8(item.text)) << item.name;
        EXPECT_EQ(found->shortcut().toString(), QString::fromLatin1(item.shortcut)) << item.name;
    }
    EXPECT_EQ(action("showTrash")->toolTip(), QStringLiteral("Show the elements in the trash in the corresponding lists."));
    // Qt menus show help texts only when asked to.
    for (QMenu *menu : controller->menuCommands().menus())
        EXPECT_TRUE(menu->toolTipsVisible()) << qPrintable(menu->title());
    // "Release Notes" is drawn as a button of its own.
    EXPECT_TRUE(MenuButtonStyling::isApplied(action("releaseNotes")));
    EXPECT_FALSE(MenuButtonStyling::isApplied(action("showWelcome")));

    // The "Add change" submenu lists the ten types in type order.
    QMenu *changelog = controller->menuCommands().menus().at(4);
    QMenu *addChange = changelog->findChild<QMenu *>(QStringLiteral("addChangeMenu"));
    ASSERT_NE(addChange, nullptr);
    EXPECT_EQ(shown(addChange->title()), QStringLiteral("Add change"));
    QStringList names;
    for (QAction *item : addChange->actions())
        names.append(item->objectName());
    EXPECT_EQ(names, (QStringList{"addChange_0", "addChange_1", "addChange_2", "addChange_3", "addChange_4",
                                  "addChange_5", "addChange_6", "addChange_7", "addChange_8", "addChange_9"}));
}

// Document commands depend on the focused window, not merely on a window existing. The panel,
// appearance and help commands stay enabled, but do nothing without a document.
TEST_F(MenuCommandsTest, DocumentCommandsNeedAFocusedDocumentWindow)
{
    QMenu *addChange = controller->menuCommands().menus().at(4)->findChild<QMenu *>(QStringLiteral("addChangeMenu"));
    const auto states = [&]() {
        // The five document commands: add release, the add-change submenu, publish, save and save
        // as.
        return QList<bool>{action("addRelease")->isEnabled(), addChange->menuAction()->isEnabled(),
                           action("publishChangelog")->isEnabled(), action("saveDocument")->isEnabled(),
                           action("saveDocumentAs")->isEnabled()};
    };
    EXPECT_EQ(states(), QList<bool>(5, false));
    // Always enabled, with or without a document.
    for (const char *name : {"showReleases", "showPublisher", "showTemplates", "showConfiguration", "releaseNotes",
                             "showWelcome", "darkMode", "lightMode", "systemMode", "help", "support", "newDocument"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // Without a document they do nothing.
    action("showPublisher")->trigger();
    action("releaseNotes")->trigger();
    // Neither command may open a window on its own.
    EXPECT_TRUE(controller->windows().isEmpty());

    DocumentWindow *window = controller->newDocument();
    EXPECT_EQ(controller->focusedWindow(), window);
    EXPECT_EQ(states(), QList<bool>(5, true));

    controller->setFocusedWindow(nullptr); // e.g. the settings window is in front
    EXPECT_EQ(states(), QList<bool>(5, false));
    action("showPublisher")->trigger();
    // With no focused window, the command leaves the document on Welcome, the panel it opened on.
    EXPECT_EQ(window->document()->currentPanel(), Panel::Welcome);
}

TEST_F(MenuCommandsTest, PanelCommandsSwitchWithoutRememberingOrEditing)
{
    // Set beforehand to a known value, so finding it unchanged at the end shows that the panel
    // commands stored nothing.
    UserDefaults::standard().setLastUsedPanel(3);
    DocumentWindow *window = controller->newDocument();
    const struct {
        const char *name;
        Panel panel;
    } commands[] = {{"showReleases", Panel::Changes},
                    {"showPublisher", Panel::Publish},
                    {"showTemplates", Panel::Templates},
                    {"showConfiguration", Panel::Config},
                    {"showWelcome", Panel::Welcome}};
    for (const auto &command : commands) {
        action(command.name)->trigger();
        EXPECT_EQ(window->document()->currentPanel(), command.panel) << command.name;
        EXPECT_EQ(window->shownPanel(), command.panel) << command.name;
    }
    EXPECT_EQ(UserDefaults::standard().lastUsedPanel(), 3);
    EXPECT_FALSE(window->isEdited());

    LogCapture log;
    action("showPublisher")->trigger();
    // Switching must still send the changelog's change notice, checked through its debug log line.
    EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug, QStringLiteral("📡 changelog objectWillChange send")));
}

// Each trash command disables itself and enables the other, so exactly one is enabled at a time.
TEST_F(MenuCommandsTest, TrashItemsSwitchTheSharedStateAndTheirEnabledStates)
{
    EXPECT_TRUE(action("showTrash")->isEnabled());
    EXPECT_FALSE(action("hideTrash")->isEnabled());
    action("showTrash")->trigger();
    EXPECT_TRUE(shared.trashShowState.trashShow());
    EXPECT_FALSE(action("showTrash")->isEnabled());
    EXPECT_TRUE(action("hideTrash")->isEnabled());
    action("hideTrash")->trigger();
    EXPECT_FALSE(shared.trashShowState.trashShow());
}

TEST_F(MenuCommandsTest, AppearanceCommandsApplyAndStoreTheTheme)
{
    struct Case {
        const char *name;
        const char *stored;
        Appearance::Theme theme;
    };
    Appearance &appearance = Appearance::instance();
    // The desktop scheme is Light to begin with, so after the system-mode case the scheme reads
    // Light, and the switch to Dark below tests that it follows the desktop.
    appearance.setSystemScheme(ColorScheme::Light);
    for (const Case &c : {Case{"lightMode", "aqua", Appearance::Theme::Light},
                          Case{"darkMode", "darkAqua", Appearance::Theme::Dark},
                          Case{"systemMode", "system", Appearance::Theme::System}}) {
        action(c.name)->trigger();
        // The stored value is checked as the literal string the defaults keep for each theme.
        EXPECT_EQ(UserDefaults::standard().appTheme(), QString::fromLatin1(c.stored));
        EXPECT_EQ(appearance.theme(), c.theme);
        EXPECT_TRUE(action(c.name)->isChecked());
    }
    // System mode follows the desktop.
    EXPECT_EQ(appearance.scheme(), ColorScheme::Light);
    appearance.setSystemScheme(ColorScheme::Dark);
    EXPECT_EQ(appearance.scheme(), ColorScheme::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Appearance::darkPalette().color(QPalette::Window));
    // An explicit light theme overrides a dark desktop.
    action("lightMode")->trigger();
    EXPECT_EQ(appearance.scheme(), ColorScheme::Light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Appearance::lightPalette().color(QPalette::Window));
}

// add-change appends to a document only when the shared selected release belongs to that document;
// otherwise it only shows the Changes panel.
TEST_F(MenuCommandsTest, AddChangeGoesToTheReleaseSelectedInTheFocusedDocument)
{
    DocumentWindow *first = controller->newDocument();
    DocumentWindow *second = controller->newDocument();
    auto release = std::make_shared<Release>();
    // The fake document for the first window claims this release as its own.
    documentOf(first)->ownedRelease = release.get();
    shared.releaseState.setSelectedRelease(release);

    // The selection belongs to the other document: only the panel switches.
    controller->setFocusedWindow(second);
    action("addChange_5")->trigger();
    EXPECT_TRUE(documentOf(second)->appendedTypes.isEmpty());
    EXPECT_EQ(second->shownPanel(), Panel::Changes);
    EXPECT_FALSE(second->isEdited());

    controller->setFocusedWindow(first);
    action("addChange_5")->trigger();
    // Type 5 is the Fixed item, so exactly one append, of that type, is recorded.
    EXPECT_EQ(documentOf(first)->appendedTypes, QList<int>{5});
    EXPECT_EQ(first->shownPanel(), Panel::Changes);
    EXPECT_TRUE(first->isEdited());
}

// Add release asks the document and switches to Changes without marking the window edited. Release
// notes, asked for twice, reuse one sheet.
TEST_F(MenuCommandsTest, AddReleaseAndReleaseNotes)
{
    DocumentWindow *window = controller->newDocument();
    window->switchPanel(Panel::Templates, PanelMemory::Forget);
    action("addRelease")->trigger();
    EXPECT_TRUE(documentOf(window)->addReleaseRequested);
    EXPECT_EQ(window->shownPanel(), Panel::Changes);
    EXPECT_FALSE(window->isEdited());

    action("releaseNotes")->trigger();
    ReleaseNotesView *sheet = window->releaseNotesView();
    ASSERT_NE(sheet, nullptr);
    action("releaseNotes")->trigger();
    EXPECT_EQ(window->releaseNotesView(), sheet);
    EXPECT_EQ(window->findChildren<ReleaseNotesView *>().size(), 1);
    EXPECT_FALSE(window->isEdited());
}

TEST_F(MenuCommandsTest, HelpItemsOpenTheGuideAndTheSupportPage)
{
    action("help")->trigger();
    action("support")->trigger();
    ASSERT_EQ(dialogs.openedUrls.size(), 2);
    // The help guide opens as a local file that must exist. The support command opens
    // AppIdentity's support address.
    EXPECT_TRUE(dialogs.openedUrls.at(0).isLocalFile());
    EXPECT_TRUE(QFileInfo::exists(dialogs.openedUrls.at(0).toLocalFile()));
    EXPECT_EQ(dialogs.openedUrls.at(1), QUrl(AppIdentity::supportUrl()));
}

// When no URL can be opened, each command still tries once and then shows a message of the form
// "title | target", where the target is the file path or the address to copy.
TEST_F(MenuCommandsTest, WithoutABrowserHelpSaysWhereToFindThePage)
{
    dialogs.canOpenUrls = false;
    action("help")->trigger();
    action("support")->trigger();
    ASSERT_EQ(dialogs.openedUrls.size(), 2);
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The file or address to copy is in the message.
    EXPECT_TRUE(dialogs.messages.at(0).startsWith(QStringLiteral("Tallyquill Help | ")));
    EXPECT_TRUE(dialogs.messages.at(0).endsWith(QStringLiteral(" | ") + dialogs.openedUrls.at(0).toLocalFile()));
    EXPECT_TRUE(dialogs.messages.at(1).startsWith(QStringLiteral("Visit Support Center | ")));
    EXPECT_TRUE(dialogs.messages.at(1).endsWith(QStringLiteral(" | ") + AppIdentity::supportUrl()));
}

// A panel with a sidebar, as the panels that have one offer it.
class SidebarPanel : public QWidget
{
    Q_OBJECT
public slots:
    // Counts calls, so the test can check that the menu command reached the shown panel.
    void toggleSidebar() { ++toggled; }

public:
    int toggled = 0;
};

TEST_F(MenuCommandsTest, ToggleSidebarWorksOnPanelsWithASidebarOnly)
{
    SidebarPanel *sidebar = nullptr;
    // The Templates panel is replaced for this test by a SidebarPanel and unregistered at the end.
    PanelFactory::registerPanel(Panel::Templates, [&](const PanelContext &) -> QWidget * {
        sidebar = new SidebarPanel;
        return sidebar;
    });
    DocumentWindow *window = controller->newDocument();
    EXPECT_FALSE(action("toggleSidebar")->isEnabled()); // the welcome page has none
    LogCapture logs;
    action("toggleSidebar")->trigger();

    window->switchPanel(Panel::Templates, PanelMemory::Forget);
    ASSERT_NE(sidebar, nullptr);
    EXPECT_TRUE(action("toggleSidebar")->isEnabled());
    action("toggleSidebar")->trigger();
    EXPECT_EQ(sidebar->toggled, 1);

    // The Publish panel here has no sidebar, so the command turns off again.
    window->switchPanel(Panel::Publish, PanelMemory::Forget);
    EXPECT_FALSE(action("toggleSidebar")->isEnabled());
    PanelFactory::unregisterPanel(Panel::Templates);
}

TEST_F(MenuCommandsTest, WindowMenuListsTheOpenWindowsAndRecentFilesEndWithClearMenu)
{
    DocumentWindow *first = controller->newDocument();
    DocumentWindow *second = controller->newDocument();
    // Marks the first document edited, which shows as the "•" in its Window menu item.
    first->document()->sendEdit();
    controller->setFocusedWindow(second);
    QStringList items;
    const QList<QAction *> windowItems = controller->menuCommands().windowItems();
    for (QAction *item : windowItems)
        items.append(shown(item->text()) + (item->isChecked() ? QStringLiteral(" (checked)") : QString()));
    // The focused window's item is the checked one.
    EXPECT_EQ(items, (QStringList{"Untitled •", "Untitled 2 (checked)"}));
    QMenu *windowMenu = controller->menuCommands().menus().at(5);
    const QList<QAction *> actions = windowMenu->actions();
    // The open windows' items must be preceded by a separator, so they cannot be the menu's first
    // action.
    const qsizetype firstItem = actions.indexOf(windowItems.first());
    ASSERT_GT(firstItem, 0);
    EXPECT_TRUE(actions.at(firstItem - 1)->isSeparator());
    // Clears the edited mark the test set on the first window.
    first->setEdited(false);

    QTemporaryDir files;
    // A name with an "&" shows it, instead of taking it as a mnemonic.
    const QString path = files.filePath(QStringLiteral("R&D notes.tallyquill"));
    // The file is created so that the recent entry refers to a file that exists.
    QFile(path).open(QIODevice::WriteOnly);
    controller->recentFiles().add(path);
    QMenu *recent = controller->menuCommands().menus().first()->findChild<QMenu *>(QStringLiteral("recentMenu"));
    ASSERT_NE(recent, nullptr);
    QStringList recentItems;
    for (QAction *item : recent->actions())
        recentItems.append(item->isSeparator() ? QStringLiteral("—") : shown(item->text()));
    EXPECT_EQ(recentItems, (QStringList{"R&D notes.tallyquill", "—", "Clear Menu"}));
}

// Undo acts on the focused line edit's own text. Because the edit is not a document edit, the
// window stays unedited.
TEST_F(MenuCommandsTest, EditCommandsActOnTheFocusedTextEditor)
{
    DocumentWindow *window = controller->newDocument();
    auto *editor = new QLineEdit(window);
    editor->show();
    window->activateWindow();
    editor->setFocus();
    QApplication::setActiveWindow(window);
    if (QApplication::focusWidget() != editor)
        GTEST_SKIP() << "the platform gives no keyboard focus";
    editor->insert(QStringLiteral("abc"));
    // Refreshes enabled states so undo sees the line edit's new undo step.
    controller->menuCommands().updateStates();
    EXPECT_TRUE(action("undo")->isEnabled());
    action("undo")->trigger();
    EXPECT_EQ(editor->text(), QString());
    EXPECT_FALSE(window->isEdited());
}

// Every menu opens with Alt and a letter of its own, every item has a letter
// of its own in its menu, and no menu's Alt+letter is taken by a shortcut.
TEST_F(MenuCommandsTest, EveryMenuAndItemHasAMnemonicOfItsOwn)
{
    DocumentWindow *window = controller->newDocument();
    // Collects every menu action's shortcuts and every QShortcut on the window, so a menu's
    // Alt+letter can be checked against all of them.
    QList<QKeySequence> shortcuts;
    for (QMenu *menu : controller->menuCommands().menus()) {
        for (QAction *item : menu->findChildren<QAction *>())
            shortcuts.append(item->shortcuts());
    }
    for (QShortcut *shortcut : window->findChildren<QShortcut *>())
        shortcuts.append(shortcut->key());

    QStringList barKeys;
    // A std::function, so the lambda can call itself for submenus; each menu gets its own set of
    // used letters.
    const std::function<void(QMenu *)> checkItems = [&checkItems](QMenu *menu) {
        QStringList keys;
        for (QAction *item : menu->actions()) {
            // The open windows and recent files are listed by their names.
            if (item->isSeparator() || item->objectName() == QLatin1String("windowItem") || item->data().isValid())
                continue;
            // mnemonic() returns Alt plus the marked letter, and is empty when the text marks
            // none.
            const QString key = QKeySequence::mnemonic(item->text()).toString();
            EXPECT_FALSE(key.isEmpty()) << qPrintable(menu->title()) << " / " << qPrintable(item->text());
            EXPECT_FALSE(keys.contains(key)) << qPrintable(menu->title()) << " / " << qPrintable(item->text());
            keys.append(key);
            if (item->menu())
                checkItems(item->menu());
        }
    };
    for (QMenu *menu : controller->menuCommands().menus()) {
        const QKeySequence key = QKeySequence::mnemonic(menu->title());
        EXPECT_FALSE(key.isEmpty()) << qPrintable(menu->title());
        EXPECT_FALSE(barKeys.contains(key.toString())) << qPrintable(menu->title());
        EXPECT_FALSE(shortcuts.contains(key)) << qPrintable(menu->title()) << " takes " << qPrintable(key.toString());
        barKeys.append(key.toString());
        checkItems(menu);
    }
    // The change types are picked by the letter of their Alt+Shift key.
    QMenu *addChange = controller->menuCommands().menus().at(4)->findChild<QMenu *>(QStringLiteral("addChangeMenu"));
    ASSERT_NE(addChange, nullptr);
    for (QAction *item : addChange->actions()) {
        const QString key = QKeySequence::mnemonic(item->text()).toString();
        // "Alt+F" gives "F" after mid(4) drops "Alt+", so the Fixed item's mnemonic must go with
        // its Alt+Shift+F shortcut.
        EXPECT_EQ(QStringLiteral("Alt+Shift+") + key.mid(4), item->shortcut().toString()) << qPrintable(item->text());
    }
}

TEST_F(MenuCommandsTest, F10AndAltLetterOpenTheMenus)
{
    DocumentWindow *window = controller->newDocument();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        GTEST_SKIP() << "the platform activates no window";
    QMenuBar *bar = window->menuBar();
    QMenu *changelog = controller->menuCommands().menus().at(4);
    // Alt+C must open the Changelog menu, index 4.
    QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([changelog]() { return changelog->isVisible(); }));
    changelog->close();
    // The window is activated again after the menu closes, so the F10 press goes to it.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QMenu *file = controller->menuCommands().menus().first();
    QTest::keyClick(window, Qt::Key_F10);
    // F10 highlights the first menu, File, in the bar and then opens it.
    EXPECT_EQ(bar->activeAction(), file->menuAction());
    EXPECT_TRUE(QTest::qWaitFor([file]() { return file->isVisible(); }));
    file->close();
}

} // namespace
} // namespace tq::test

#include "MenuCommandsTest.moc"
