/*
 * Builds the application's menus once and adds the same menu objects to each document window's
 * menu bar through populate. Commands act either on the controller's focused window or on the text
 * editor that holds the keyboard focus. Each action is recorded under its object name in
 * m_actions, and updateStates and updateEditStates later find it there by name to enable or check
 * it. Those updates run on the controller's focus and window signals, on trash-show and theme
 * changes, on application focus changes and when the Edit or Format menu opens. The Open Recent
 * submenu and the window list are cleared and rebuilt rather than edited in place.
 */
#include "MenuCommands.h"

#include "AppResources.h"

#include "style/Appearance.h"
#include "style/PlainToolTip.h"
#include "DocumentController.h"
#include "DocumentWindow.h"
#include "PanelFactory.h"
#include "PanelSwitch.h"
#include "RecentFiles.h"
#include "SharedState.h"
#include "ShellCommands.h"
#include "ShellDocument.h"
#include "MenuText.h"
#include "UserDialogs.h"

#include "model/TypeEnum.h"
#include "platform/AppIdentity.h"
#include "platform/Logger.h"
#include "style/MenuButtonStyling.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextEdit>
#include <QToolBar>

namespace tq {

namespace {

// The commands of the Format menu, passed to formatText as an int by the item lambda in
// buildFormatMenu.
enum FormatKind { Bold, Italic, Underline, Bigger, Smaller, AlignLeft, AlignCenter, AlignRight };

// Only the three Qt text editors count as editors. Any other focused widget, or no focus at all,
// gives null, and updateEditStates then disables every Edit and Format command.
QWidget *focusedEditor()
{
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    return nullptr;
}

// A widget of none of the three kinds counts as read-only, so it never enables Undo, Redo, Cut or
// Paste.
bool isReadOnly(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(editor))
        return text->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        return plain->isReadOnly();
    return true;
}

} // namespace

MenuCommands::MenuCommands(DocumentController &controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
    // The build order sets the order of the menus in every menu bar. All menus must be built
    // before rebuildRecentMenu and updateStates run below, because those look up actions and
    // submenus by name and use them without null checks.
    buildFileMenu();
    buildEditMenu();
    buildFormatMenu();
    buildViewMenu();
    buildChangelogMenu();
    buildWindowMenu();
    buildHelpMenu();
    // Help texts of items (the trash commands, the recent files' paths) show
    // while the item is under the pointer.
    for (QMenu *menu : std::as_const(m_menus)) {
        // Open Recent and Add change are children of their menus, so findChildren reaches them
        // too. The setting belongs to the menu, so recent-file items added later also show their
        // tooltips.
        menu->setToolTipsVisible(true);
        for (QMenu *submenu : menu->findChildren<QMenu *>())
            submenu->setToolTipsVisible(true);
    }

    // Every change that can alter whether a command applies reruns updateStates. A focus change
    // only needs the Edit and Format states, which depend on the focused widget alone.
    connect(&controller, &DocumentController::focusedWindowChanged, this, &MenuCommands::updateStates);
    connect(&controller, &DocumentController::windowStateChanged, this, &MenuCommands::updateStates);
    connect(&controller.recentFiles(), &RecentFiles::changed, this, &MenuCommands::rebuildRecentMenu);
    connect(&controller.shared().trashShowState, &TrashShowState::trashShowChanged, this, &MenuCommands::updateStates);
    connect(&Appearance::instance(), &Appearance::themeChanged, this, &MenuCommands::updateStates);
    connect(qApp, &QApplication::focusChanged, this, &MenuCommands::updateEditStates);
    // Run once now, so the menus are right before the first signal arrives.
    rebuildRecentMenu();
    updateStates();
}

MenuCommands::~MenuCommands()
{
    // The menus are created without a parent, so this object deletes them itself. The actions are
    // children of this object and go with it.
    qDeleteAll(m_menus);
}

// Creates an action owned by this object, puts it in the menu and records it under its name. An
// empty key sequence leaves the action without a shortcut. Adding a second action under the same
// name replaces the entry in m_actions, and the earlier action stays in its menu where the state
// updates no longer reach it.
QAction *MenuCommands::add(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    m_actions.insert(name, action);
    return action;
}

void MenuCommands::populate(QMenuBar *menuBar, DocumentWindow *window)
{
    // Called once per window with the same menu objects, so each menu appears in several menu
    // bars.
    for (QMenu *menu : std::as_const(m_menus))
        menuBar->addMenu(menu);
    // F10 opens the first menu, as in GNOME and KDE applications; from there
    // the arrow keys reach the others.
    auto *openMenus = new QShortcut(QKeySequence(Qt::Key_F10), window ? static_cast<QWidget *>(window) : menuBar);
    openMenus->setObjectName(QStringLiteral("openMenuBar"));
    openMenus->setContext(Qt::WindowShortcut);
    connect(openMenus, &QShortcut::activated, menuBar, [menuBar]() {
        const QList<QAction *> entries = menuBar->actions();
        // Opens the first entry that is visible, enabled and not a separator. If no entry
        // qualifies, the key does nothing.
        for (QAction *entry : entries) {
            if (entry->isVisible() && entry->isEnabled() && !entry->isSeparator()) {
                menuBar->setActiveAction(entry);
                return;
            }
        }
    });
}

void MenuCommands::buildFileMenu()
{
    auto *menu = new QMenu(tr("&File"));
    menu->setObjectName(QStringLiteral("fileMenu"));
    m_menus.append(menu);
    // The lambdas capture the controller by reference, as this object itself holds it.
    DocumentController &c = m_controller;
    connect(add(menu, QStringLiteral("newDocument"), tr("&New"), QKeySequence::New), &QAction::triggered, this,
            [&c]() { c.newDocument(); });
    connect(add(menu, QStringLiteral("openDocument"), tr("&Open…"), QKeySequence::Open), &QAction::triggered, this,
            [&c]() { c.openDocument(); });
    m_recentMenu = menu->addMenu(tr("Open &Recent"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    menu->addSeparator();
    connect(add(menu, QStringLiteral("closeWindow"), tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W)), &QAction::triggered, this,
            []() {
                // Close acts on whichever top-level window is active, not only on document
                // windows.
                if (QWidget *window = QApplication::activeWindow())
                    window->close();
            });
    connect(add(menu, QStringLiteral("saveDocument"), tr("&Save"), QKeySequence::Save), &QAction::triggered, this,
            [&c]() {
                // Save, Save As and Revert act on the controller's focused window and do nothing
                // when there is none.
                if (DocumentWindow *window = c.focusedWindow())
                    c.save(window);
            });
    connect(add(menu, QStringLiteral("saveDocumentAs"), tr("Save &As…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
            &QAction::triggered, this, [&c]() {
                if (DocumentWindow *window = c.focusedWindow())
                    c.saveAs(window);
            });
    connect(add(menu, QStringLiteral("revertDocument"), tr("Re&vert to Saved")), &QAction::triggered, this, [&c]() {
        if (DocumentWindow *window = c.focusedWindow())
            c.revert(window);
    });
    menu->addSeparator();
    QAction *quit = add(menu, QStringLiteral("quit"), tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // QuitRole lets Qt move the item into the application menu on platforms that have one.
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [&c]() { c.quit(); });
}

void MenuCommands::rebuildRecentMenu()
{
    // clear drops the previous file items and the Clear Menu item; the loop below creates them
    // again.
    m_recentMenu->clear();
    const QStringList files = m_controller.recentFiles().files();
    for (const QString &file : files) {
        // The item shows the file name passed through MenuText::escaped. The full path is its
        // tooltip and its data, and the lambda opens that same path.
        QAction *item = m_recentMenu->addAction(MenuText::escaped(QFileInfo(file).fileName()));
        item->setToolTip(plainToolTip(file));
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file]() { m_controller.openFile(file); });
    }
    // Two files give two items, a separator and an enabled Clear Menu. No files give only a
    // disabled Clear Menu, and the whole submenu is disabled as well.
    if (!files.isEmpty())
        m_recentMenu->addSeparator();
    QAction *clear = m_recentMenu->addAction(tr("&Clear Menu"));
    clear->setObjectName(QStringLiteral("clearRecent"));
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [this]() { m_controller.recentFiles().clear(); });
    m_recentMenu->setEnabled(!files.isEmpty());
}

void MenuCommands::buildEditMenu()
{
    auto *menu = new QMenu(tr("&Edit"));
    menu->setObjectName(QStringLiteral("editMenu"));
    m_menus.append(menu);
    // Each edit command calls the slot of that name on the focused editor. QLineEdit, QTextEdit
    // and QPlainTextEdit all have undo, redo, cut, copy, paste and selectAll slots.
    connect(add(menu, QStringLiteral("undo"), tr("&Undo"), QKeySequence::Undo), &QAction::triggered, this,
            [this]() { forwardToEditor("undo"); });
    connect(add(menu, QStringLiteral("redo"), tr("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)),
            &QAction::triggered, this, [this]() { forwardToEditor("redo"); });
    menu->addSeparator();
    connect(add(menu, QStringLiteral("cut"), tr("Cu&t"), QKeySequence::Cut), &QAction::triggered, this,
            [this]() { forwardToEditor("cut"); });
    connect(add(menu, QStringLiteral("copy"), tr("&Copy"), QKeySequence::Copy), &QAction::triggered, this,
            [this]() { forwardToEditor("copy"); });
    connect(add(menu, QStringLiteral("paste"), tr("&Paste"), QKeySequence::Paste), &QAction::triggered, this,
            [this]() { forwardToEditor("paste"); });
    connect(add(menu, QStringLiteral("selectAll"), tr("Select &All"), QKeySequence::SelectAll), &QAction::triggered,
            this, [this]() { forwardToEditor("selectAll"); });
    // Undo and selection can change without any focus change, so the states are read again each
    // time the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &MenuCommands::updateEditStates);

    menu->addSeparator();
    SharedState &shared = m_controller.shared();
    // Show and hide set the trash-show state held in the controller's shared state, which is not
    // tied to one window. updateStates keeps exactly one of the two enabled.
    QAction *show = add(menu, QStringLiteral("showTrash"), tr("&Show Items in the Trash"), QKeySequence(Qt::ALT | Qt::Key_Z));
    show->setToolTip(tr("Show the elements in the trash in the corresponding lists."));
    show->setStatusTip(show->toolTip());
    connect(show, &QAction::triggered, this, [&shared]() { shared.trashShowState.setTrashShow(true); });
    QAction *hide = add(menu, QStringLiteral("hideTrash"), tr("&Hide Items in the Trash"),
                        QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Z));
    connect(hide, &QAction::triggered, this, [&shared]() { shared.trashShowState.setTrashShow(false); });

    menu->addSeparator();
    QAction *settings = add(menu, QStringLiteral("settings"), tr("Sett&ings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // PreferencesRole lets Qt move the item to where the platform puts settings.
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, [this]() { m_controller.showSettings(); });
}

void MenuCommands::buildFormatMenu()
{
    auto *menu = new QMenu(tr("F&ormat"));
    menu->setObjectName(QStringLiteral("formatMenu"));
    m_menus.append(menu);
    // Binds each action to a FormatKind. The alignment items pass an empty key, so they get no
    // shortcut.
    const auto item = [this, menu](const QString &name, const QString &text, const QKeySequence &key, int kind) {
        connect(add(menu, name, text, key), &QAction::triggered, this, [this, kind]() { formatText(kind); });
    };
    item(QStringLiteral("bold"), tr("&Bold"), QKeySequence::Bold, Bold);
    item(QStringLiteral("italic"), tr("&Italic"), QKeySequence::Italic, Italic);
    item(QStringLiteral("underline"), tr("&Underline"), QKeySequence::Underline, Underline);
    menu->addSeparator();
    item(QStringLiteral("bigger"), tr("Bi&gger"), QKeySequence(Qt::CTRL | Qt::Key_Plus), Bigger);
    item(QStringLiteral("smaller"), tr("&Smaller"), QKeySequence(Qt::CTRL | Qt::Key_Minus), Smaller);
    menu->addSeparator();
    item(QStringLiteral("alignLeft"), tr("Align &Left"), {}, AlignLeft);
    item(QStringLiteral("alignCenter"), tr("C&enter"), {}, AlignCenter);
    item(QStringLiteral("alignRight"), tr("Align &Right"), {}, AlignRight);
    // Enabled only for a writable rich-text editor, as checked in updateEditStates each time the
    // menu opens.
    connect(menu, &QMenu::aboutToShow, this, &MenuCommands::updateEditStates);
}

void MenuCommands::buildViewMenu()
{
    auto *menu = new QMenu(tr("&View"));
    menu->setObjectName(QStringLiteral("viewMenu"));
    m_menus.append(menu);
    QAction *toolbar = add(menu, QStringLiteral("showToolbar"), tr("Show &Toolbar"));
    // Its check mark is set in updateStates from the focused window's toolbar, so it follows
    // whichever window has focus.
    toolbar->setCheckable(true);
    connect(toolbar, &QAction::triggered, this, [this](bool checked) {
        if (DocumentWindow *window = m_controller.focusedWindow())
            window->toolBar()->setVisible(checked);
    });
    // Acts on the focused window's current panel widget. updateStates enables it only when
    // PanelFactory::hasSidebar says that panel has one.
    connect(add(menu, QStringLiteral("toggleSidebar"), tr("Toggle Side&bar"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)),
            &QAction::triggered, this, [this]() {
                if (DocumentWindow *window = m_controller.focusedWindow())
                    PanelFactory::toggleSidebar(window->panelWidget());
            });
    menu->addSeparator();
    connect(add(menu, QStringLiteral("showReleases"), tr("Show &Releases"), QKeySequence(Qt::CTRL | Qt::Key_1)),
            &QAction::triggered, this, [this]() { showPanelCommand(int(Panel::Changes), false); });
    // Only the Publish command passes true, which adds a debug log line before the view change.
    connect(add(menu, QStringLiteral("showPublisher"), tr("Show &Publisher"), QKeySequence(Qt::CTRL | Qt::Key_2)),
            &QAction::triggered, this, [this]() { showPanelCommand(int(Panel::Publish), true); });
    connect(add(menu, QStringLiteral("showTemplates"), tr("Show Te&mplates"), QKeySequence(Qt::CTRL | Qt::Key_3)),
            &QAction::triggered, this, [this]() { showPanelCommand(int(Panel::Templates), false); });
    connect(add(menu, QStringLiteral("showConfiguration"), tr("Show &Configuration"), QKeySequence(Qt::CTRL | Qt::Key_4)),
            &QAction::triggered, this, [this]() { showPanelCommand(int(Panel::Config), false); });
}

void MenuCommands::buildChangelogMenu()
{
    auto *menu = new QMenu(tr("&Changelog"));
    menu->setObjectName(QStringLiteral("changelogMenu"));
    m_menus.append(menu);
    connect(add(menu, QStringLiteral("addRelease"), tr("Add &Release"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)),
            &QAction::triggered, this, [this]() {
                DocumentWindow *window = m_controller.focusedWindow();
                if (!window)
                    return;
                ShellDocument *document = window->document();
                // Both the panel switch and the add request are in place before the single view
                // change is sent, so the window sees them together.
                document->setCurrentPanel(Panel::Changes);
                document->requestAddRelease();
                document->sendViewChange();
            });
    m_addChangeMenu = menu->addMenu(tr("Add &change"));
    m_addChangeMenu->setObjectName(QStringLiteral("addChangeMenu"));
    for (const TypeEnum &type : TypeEnum::allCases()) {
        // The fixed English titles, not the names of the user's settings.
        const QString text = MenuText::changeTypeItem(type);
        // The shortcut key is the first character of the type's menuKey, upper-cased, taken as a
        // Qt::Key. For example, "f" becomes 'F', whose code equals Qt::Key_F, giving Alt+Shift+F.
        const int key = type.menuKey().toUpper().at(0).unicode();
        // Each item is named after the type's raw value, for example addChange_3 for raw value 3,
        // so each type has its own entry in m_actions.
        QAction *item = add(m_addChangeMenu, QStringLiteral("addChange_%1").arg(type.rawValue()), text,
                            QKeySequence(QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key(key))));
        const int raw = type.rawValue();
        connect(item, &QAction::triggered, this, [this, raw]() { addChange(raw); });
    }
    menu->addSeparator();
    connect(add(menu, QStringLiteral("publishChangelog"), tr("&Publish the changelog"),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)),
            &QAction::triggered, this, &MenuCommands::publishChangelog);
}

void MenuCommands::buildWindowMenu()
{
    auto *menu = new QMenu(tr("&Window"));
    menu->setObjectName(QStringLiteral("windowMenu"));
    m_menus.append(menu);
    connect(add(menu, QStringLiteral("minimize"), tr("&Minimize"), QKeySequence(Qt::CTRL | Qt::Key_M)),
            &QAction::triggered, this, []() {
                // Minimize and Zoom act on the active top-level window. Zoom switches between
                // maximized and normal.
                if (QWidget *window = QApplication::activeWindow())
                    window->showMinimized();
            });
    connect(add(menu, QStringLiteral("zoom"), tr("&Zoom")), &QAction::triggered, this, []() {
        if (QWidget *window = QApplication::activeWindow())
            window->isMaximized() ? window->showNormal() : window->showMaximized();
    });
    menu->addSeparator();
    // A QActionGroup is exclusive by default, so checking one theme unchecks the others.
    // updateStates sets the check from the current theme.
    m_themeGroup = new QActionGroup(this);
    const auto theme = [this, menu](const QString &name, const QString &text, Appearance::Theme value) {
        QAction *item = add(menu, name, text);
        item->setCheckable(true);
        QFont medium = item->font();
        medium.setWeight(QFont::Medium);
        item->setFont(medium);
        m_themeGroup->addAction(item);
        connect(item, &QAction::triggered, this, [value]() { Appearance::instance().chooseTheme(value); });
    };
    theme(QStringLiteral("darkMode"), tr("&Dark mode"), Appearance::Theme::Dark);
    theme(QStringLiteral("lightMode"), tr("&Light mode"), Appearance::Theme::Light);
    theme(QStringLiteral("systemMode"), tr("&System mode"), Appearance::Theme::System);
    // The open windows, after a separator; rebuilt whenever the menu opens.
    m_windowListSeparator = menu->addSeparator();
    m_windowMenu = menu;
    connect(menu, &QMenu::aboutToShow, this, &MenuCommands::rebuildWindowList);
}

void MenuCommands::rebuildWindowList()
{
    // The previous window items are owned by this object, and deleting them also takes them out of
    // the menu.
    qDeleteAll(m_windowItems);
    m_windowItems.clear();
    const QList<DocumentWindow *> windows = m_controller.windows();
    m_windowListSeparator->setVisible(!windows.isEmpty());
    for (DocumentWindow *window : windows) {
        // An edited window's name ends with " •", and the focused window's item is checked.
        auto *item = new QAction(MenuText::escaped(window->displayName()) + (window->isEdited() ? QStringLiteral(" •") : QString()),
                                 this);
        item->setObjectName(QStringLiteral("windowItem"));
        item->setCheckable(true);
        item->setChecked(window == m_controller.focusedWindow());
        // Held as a QPointer because the window can close while its item still exists. A trigger
        // then does nothing.
        const QPointer<DocumentWindow> target(window);
        connect(item, &QAction::triggered, this, [target]() {
            if (!target)
                return;
            // A minimized window is first restored, then raised and activated.
            if (target->isMinimized())
                target->showNormal();
            target->show();
            target->raise();
            target->activateWindow();
        });
        m_windowMenu->addAction(item);
        m_windowItems.append(item);
    }
}

QList<QAction *> MenuCommands::windowItems()
{
    // Rebuilt first, so the list matches the current windows. The actions returned are deleted by
    // the next rebuild, including the one the Window menu runs when it opens.
    rebuildWindowList();
    return m_windowItems;
}

void MenuCommands::buildHelpMenu()
{
    auto *menu = new QMenu(tr("&Help"));
    menu->setObjectName(QStringLiteral("helpMenu"));
    m_menus.append(menu);
    // Help opens the page given by helpUrl. Support opens the address from AppIdentity. Both go
    // through openPage, which reports when nothing could open them.
    connect(add(menu, QStringLiteral("help"), tr("Tallyquill &Help"), QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            [this]() { openPage(tr("Tallyquill Help"), helpUrl()); });
    connect(add(menu, QStringLiteral("support"), tr("Visit &Support Center")), &QAction::triggered, this,
            [this]() { openPage(tr("Visit Support Center"), QUrl(AppIdentity::supportUrl())); });
    menu->addSeparator();
    connect(add(menu, QStringLiteral("releaseNotes"), tr("Release &Notes")), &QAction::triggered, this,
            &MenuCommands::showReleaseNotes);
    connect(add(menu, QStringLiteral("showWelcome"), tr("Show &Welcome")), &QAction::triggered, this,
            [this]() { showPanelCommand(int(Panel::Welcome), false); });
    MenuButtonStyling::apply(m_actions.value(QStringLiteral("releaseNotes")));
}

void MenuCommands::updateStates()
{
    DocumentWindow *window = m_controller.focusedWindow();
    const bool hasDocument = window != nullptr;
    // These commands need a window. The && checks below read window only when it is non-null.
    for (const char *name : {"addRelease", "publishChangelog", "saveDocument", "saveDocumentAs"})
        m_actions.value(QString::fromLatin1(name))->setEnabled(hasDocument);
    m_addChangeMenu->setEnabled(hasDocument);
    m_addChangeMenu->menuAction()->setEnabled(hasDocument);
    // Revert needs a saved file that has been edited since. An edited Untitled window has an empty
    // path, so Revert stays disabled for it.
    m_actions.value(QStringLiteral("revertDocument"))
        ->setEnabled(hasDocument && !window->filePath().isEmpty() && window->isEdited());
    m_actions.value(QStringLiteral("showToolbar"))->setEnabled(hasDocument);
    m_actions.value(QStringLiteral("showToolbar"))->setChecked(hasDocument && window->toolBar()->isVisible());
    m_actions.value(QStringLiteral("toggleSidebar"))
        ->setEnabled(hasDocument && PanelFactory::hasSidebar(window->panelWidget()));

    // Exactly one of Show and Hide is enabled, the one that would change the state.
    const bool trashShown = m_controller.shared().trashShowState.trashShow();
    m_actions.value(QStringLiteral("showTrash"))->setEnabled(!trashShown);
    m_actions.value(QStringLiteral("hideTrash"))->setEnabled(trashShown);

    // Exactly one theme item is checked, matching Appearance's current theme.
    const Appearance::Theme theme = Appearance::instance().theme();
    m_actions.value(QStringLiteral("darkMode"))->setChecked(theme == Appearance::Theme::Dark);
    m_actions.value(QStringLiteral("lightMode"))->setChecked(theme == Appearance::Theme::Light);
    m_actions.value(QStringLiteral("systemMode"))->setChecked(theme == Appearance::Theme::System);
    updateEditStates();
}

void MenuCommands::updateEditStates()
{
    QWidget *editor = focusedEditor();
    // With no editor, every flag below stays false and every edit command is disabled.
    const bool writable = editor && !isReadOnly(editor);
    bool undo = false;
    bool redo = false;
    bool selection = false;
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        undo = line->isUndoAvailable();
        redo = line->isRedoAvailable();
        selection = line->hasSelectedText();
    } else if (auto *text = qobject_cast<QTextEdit *>(editor)) {
        undo = text->document()->isUndoAvailable();
        redo = text->document()->isRedoAvailable();
        selection = text->textCursor().hasSelection();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor)) {
        undo = plain->document()->isUndoAvailable();
        redo = plain->document()->isRedoAvailable();
        selection = plain->textCursor().hasSelection();
    }
    m_actions.value(QStringLiteral("undo"))->setEnabled(writable && undo);
    m_actions.value(QStringLiteral("redo"))->setEnabled(writable && redo);
    m_actions.value(QStringLiteral("cut"))->setEnabled(writable && selection);
    // Copy and Select All do not write, so they also work in a read-only editor. For example, a
    // read-only line edit with a selection enables Copy while Cut and Paste stay disabled.
    m_actions.value(QStringLiteral("copy"))->setEnabled(editor && selection);
    m_actions.value(QStringLiteral("paste"))->setEnabled(writable);
    m_actions.value(QStringLiteral("selectAll"))->setEnabled(editor != nullptr);

    auto *rich = qobject_cast<QTextEdit *>(editor);
    // Only a writable QTextEdit that accepts rich text can be formatted. A QLineEdit or
    // QPlainTextEdit never enables the Format commands.
    const bool formattable = rich && !rich->isReadOnly() && rich->acceptRichText();
    for (const char *name : {"bold", "italic", "underline", "bigger", "smaller", "alignLeft", "alignCenter", "alignRight"})
        m_actions.value(QString::fromLatin1(name))->setEnabled(formattable);
}

void MenuCommands::forwardToEditor(const char *slot)
{
    // The slot is called by name on the editor's meta-object. The states are refreshed afterwards
    // because undo, redo and selection may have changed.
    if (QWidget *editor = focusedEditor())
        QMetaObject::invokeMethod(editor, slot);
    updateEditStates();
}

void MenuCommands::formatText(int kind)
{
    auto *editor = qobject_cast<QTextEdit *>(focusedEditor());
    if (!editor || editor->isReadOnly())
        return;
    // The format carries only the property being changed, so mergeCurrentCharFormat leaves the
    // selection's other properties as they are.
    QTextCharFormat format;
    const QTextCharFormat current = editor->currentCharFormat();
    switch (kind) {
    case Bold:
        // Any weight above Normal counts as bold and is turned back to Normal. For example,
        // DemiBold becomes Normal, and Normal becomes Bold.
        format.setFontWeight(current.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        break;
    case Italic:
        format.setFontItalic(!current.fontItalic());
        break;
    case Underline:
        format.setFontUnderline(!current.fontUnderline());
        break;
    case Bigger:
    case Smaller: {
        // A point size of 0 means the character format sets none, so the editor's font size is
        // used. The result never goes below 4. For example, 12 grows to 13, and 4.5 shrinks to 4
        // rather than 3.5.
        const qreal size = current.fontPointSize() > 0 ? current.fontPointSize() : editor->font().pointSizeF();
        format.setFontPointSize(std::max<qreal>(4, size + (kind == Bigger ? 1 : -1)));
        break;
    }
    case AlignLeft:
        // Alignment is a paragraph setting applied directly, so these cases return before the
        // merge. AlignAbsolute keeps left and right fixed even in a right-to-left layout.
        editor->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        return;
    case AlignCenter:
        editor->setAlignment(Qt::AlignHCenter);
        return;
    case AlignRight:
        editor->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        return;
    default:
        return;
    }
    editor->mergeCurrentCharFormat(format);
}

void MenuCommands::showPanelCommand(int panel, bool logSignal)
{
    DocumentWindow *window = m_controller.focusedWindow();
    if (!window)
        return;
    // The panel is set on the document directly, with nothing stored as the last used panel.
    window->document()->setCurrentPanel(Panel(panel));
    if (logSignal)
        Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    window->document()->sendViewChange();
}

void MenuCommands::addChange(int typeRawValue)
{
    DocumentWindow *window = m_controller.focusedWindow();
    if (!window)
        return;
    ShellDocument *document = window->document();
    // The change goes to the release selected in this document; without one
    // the command only shows the releases panel.
    const std::shared_ptr<Release> release = m_controller.shared().releaseState.selectedRelease();
    document->setCurrentPanel(Panel::Changes);
    // The releases panel comes up before the change arrives, so that it sees
    // the new change and gives its text the keyboard focus.
    document->sendViewChange();
    if (release && document->ownsRelease(release)) {
        document->appendChange(release, typeRawValue);
        // A view change alone does not mark the document as edited, so the new change is also sent
        // as an edit.
        document->sendEdit();
    }
}

void MenuCommands::publishChangelog()
{
    DocumentWindow *window = m_controller.focusedWindow();
    if (!window)
        return;
    // The Publish panel is shown before the command runs on the window. If
    // ShellCommands::publishChangelog() gives an empty action, only the panel is shown.
    window->document()->setCurrentPanel(Panel::Publish);
    window->document()->sendViewChange();
    if (const ShellCommands::WindowAction &publish = ShellCommands::publishChangelog())
        publish(window);
}

void MenuCommands::showReleaseNotes()
{
    DocumentWindow *window = m_controller.focusedWindow();
    if (!window)
        return;
    // The window opens the release-notes sheet when it refreshes and finds this flag set with no
    // sheet already open.
    window->document()->setShowAppChangelog(true);
    window->document()->sendViewChange();
}

void MenuCommands::openPage(const QString &title, const QUrl &url)
{
    // No browser or file viewer answered: show where the page is, to copy.
    const auto notOpened = [guard = QPointer<MenuCommands>(this), title, url]() {
        // notOpened is passed to openUrl as a callback and may run after this object is gone,
        // hence the guard.
        if (!guard)
            return;
        const QString where = url.isLocalFile() ? url.toLocalFile() : url.toString();
        Logger::global().error(QStringLiteral("🛑 Nothing could open ") + where);
        guard->m_controller.dialogs().showMessage(
            guard->m_controller.focusedWindow(), title,
            url.isLocalFile() ? tr("No application could open the help. You can open this file in a web browser:")
                              : tr("No web browser could open the page. You can copy its address:"),
            where);
    };
    // Reached when openUrl returns false at once; openUrl may also call notOpened itself.
    if (!m_controller.dialogs().openUrl(url, notOpened))
        notOpened();
}

QUrl MenuCommands::helpUrl()
{
    // Called before the built-in ":/help" files are read below.
    ensureAppResources();
    // An installed guide next to the program, else a copy of the built-in one.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../share/tallyquill/help/index.html"));
    // The installed guide sits beside the program's folder. The canonical path removes the "..",
    // for example giving /usr/share/tallyquill/help/index.html for a program in /usr/bin.
    if (QFileInfo::exists(installed))
        return QUrl::fromLocalFile(QFileInfo(installed).canonicalFilePath());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    QDir().mkpath(folder);
    // Only the files directly in ":/help" are copied, since no Subdirectories flag is given.
    QDirIterator it(QStringLiteral(":/help"), QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        // QFile::copy does not overwrite an existing file, so the old copy is removed first. Files
        // copied out of Qt resources are read-only, so the owner is given write permission, which
        // lets the next removal succeed.
        QFile::remove(target);
        QFile::copy(source, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
}

} // namespace tq
