#pragma once

#include <QHash>
#include <QKeySequence>
#include <QUrl>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace tq {

class DocumentController;
class DocumentWindow;

// The application's menus and keyboard commands, one set for the whole
// application and shown in the menu bar of every document window. Commands
// that work on a document work on the focused window's document
// (DocumentController::focusedWindow()); without one, the Changelog menu and
// the document's File commands are disabled and the panel commands, "Release
// Notes" and "Show Welcome" do nothing.
//
// Every action has an object name (for example "addRelease", "showPublisher",
// "addChange_5"); action(name) finds it.
class MenuCommands : public QObject
{
    Q_OBJECT
public:
    explicit MenuCommands(DocumentController &controller, QObject *parent = nullptr);
    ~MenuCommands() override;

    // Adds the menus to a window's menu bar, and F10 to open them from the
    // keyboard. Every menu and item has a mnemonic of its own in its menu.
    void populate(QMenuBar *menuBar, DocumentWindow *window);

    QList<QMenu *> menus() const { return m_menus; }
    QAction *action(const QString &name) const { return m_actions.value(name); }

    // Re-evaluates enabled and checked states.
    void updateStates();

    // The address of the user guide that ships with the application.
    static QUrl helpUrl();

    // The Window menu's items for the open windows, as they are now.
    QList<QAction *> windowItems();

private:
    QAction *add(QMenu *menu, const QString &name, const QString &text, const QKeySequence &shortcut = {});
    void buildFileMenu();
    void buildEditMenu();
    void buildFormatMenu();
    void buildViewMenu();
    void buildChangelogMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    void rebuildRecentMenu();
    void rebuildWindowList();
    // Opens a web page or a local file; when nothing can, says where it is.
    void openPage(const QString &title, const QUrl &url);
    void updateEditStates();

    void showPanelCommand(int panel, bool logSignal);
    void addChange(int typeRawValue);
    void publishChangelog();
    void showReleaseNotes();
    void forwardToEditor(const char *slot);
    void formatText(int kind);

    DocumentController &m_controller;
    QList<QMenu *> m_menus;
    QHash<QString, QAction *> m_actions;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_addChangeMenu = nullptr;
    QActionGroup *m_themeGroup = nullptr;
    QMenu *m_windowMenu = nullptr;
    QAction *m_windowListSeparator = nullptr;
    QList<QAction *> m_windowItems;
};

} // namespace tq
