#pragma once

#include "PanelContext.h"
#include "ReleaseNotesView.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QStackedWidget;
class QTimer;
class QWindow;
class QToolBar;

namespace tq {

class AlertHandling;
class DocumentController;
class ErrorHandling;
class ShellDocument;

// The window of one open document. It shows one panel at a time (the
// document's current panel, built by PanelFactory), the release-notes sheet
// while the document asks for it, the file name and an edited marker in its
// title, and carries the document's error and alert presenters.
//
// Once the window has painted a document, it builds the panels it keeps
// (PanelReuse::Keep) ahead in idle time, out of view, so that the first
// switch to one only shows it; a replaced document has them built again
// after the window painted it, and a closed window builds nothing more.
//
// Panels reach their document through their PanelContext; application-wide
// code reaches the focused document through
// window->controller().focusedWindow()->document().
class DocumentWindow : public QMainWindow
{
    Q_OBJECT
public:
    DocumentWindow(DocumentController &controller, std::unique_ptr<ShellDocument> document,
                   const QString &filePath, const QString &untitledName, QWidget *parent = nullptr);
    ~DocumentWindow() override;

    ShellDocument *document() const { return m_document.get(); }
    // The document machinery the window belongs to (focused window, shared
    // state, dialogs).
    DocumentController &controller() const { return m_controller; }
    // Replaces the document (Revert, Reload): the sheets open over the window
    // close cancelled first, then the window shows the new one.
    void replaceDocument(std::unique_ptr<ShellDocument> document);

    // The file the document was read from or saved to; empty when never saved.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    // The name in the title: the file's name, or "Untitled".
    QString displayName() const;

    bool isEdited() const { return m_edited; }
    void setEdited(bool edited);
    // Never saved and never edited: an "Untitled" window as it opened.
    bool isUntouched() const { return m_filePath.isEmpty() && !m_everEdited; }

    // Shows a panel; see PanelMemory for what is remembered.
    void switchPanel(Panel panel, PanelMemory memory);
    Panel shownPanel() const { return m_shownPanel; }
    QWidget *panelWidget() const { return m_panel; }
    QToolBar *toolBar() const { return m_toolBar; }
    PanelContext panelContext() const;

    ReleaseNotesView *releaseNotesView() const { return m_releaseNotes; }
    ErrorHandling *errorHandling() const { return m_errorHandling; }
    AlertHandling *alertHandling() const { return m_alertHandling; }

    // Refreshes from the document now: panel and release-notes sheet.
    void refresh();

signals:
    void editedChanged(bool edited);
    // Archived content changed (used for autosaving).
    void contentEdited();
    // Another panel is shown.
    void panelShown(tq::Panel panel);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A panel the window keeps while others are shown, with the toolbar
    // items it added when it was built and those hidden with it.
    struct KeptPanel {
        QPointer<QWidget> widget;
        QList<QPointer<QAction>> toolBarActions;
        QList<QPointer<QAction>> hiddenActions;
    };

    void focusPanel();
    // Notes the panel just built and the toolbar actions it added (those
    // not in `before`) when the window keeps it.
    void keepPanel(Panel panel, QWidget *widget, const QList<QAction *> &before);
    // The window is about to paint: the first time after its document came
    // in, the kept panels are built ahead once the events queued behind
    // that frame are done.
    void notePainting();
    void buildPanelsAhead();
    void putAwayPanel();
    void dropKeptPanels();
    void connectDocument();
    void updateTitle();
    void showPanel(Panel panel);
    void openReleaseNotes();
    void presentError();
    void presentAlert();

    DocumentController &m_controller;
    std::unique_ptr<ShellDocument> m_document;
    QString m_filePath;
    QString m_untitledName;
    bool m_edited = false;
    bool m_everEdited = false;
    QToolBar *m_toolBar = nullptr;
    QStackedWidget *m_stack = nullptr;
    // Shown between taking one panel out and putting the next one in.
    QWidget *m_blank = nullptr;
    QWidget *m_panel = nullptr;
    Panel m_shownPanel = Panel::Welcome;
    bool m_hasPanel = false;
    QHash<int, KeptPanel> m_keptPanels;
    // Started when the window has painted its document; builds the kept
    // panels not built yet.
    QTimer *m_buildAhead = nullptr;
    bool m_paintedDocument = false;
    QPointer<QWindow> m_watchedWindow;
    QPointer<ReleaseNotesView> m_releaseNotes;
    ErrorHandling *m_errorHandling = nullptr;
    AlertHandling *m_alertHandling = nullptr;
};

} // namespace tq
