#pragma once

#include "DocumentWindow.h"
#include "SettingsWindow.h"

#include "platform/FileStamp.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>

class QFileSystemWatcher;

namespace tq {

class Changelog;
class DocumentFactory;
class MenuCommands;
class RecentFiles;
class RecoveryStore;
class ShellDocument;
class UserDialogs;
struct SharedState;

// The document machinery: one window per document; New, Open, Save, Save As,
// Revert, Close and Quit; the recent-files list; autosaving edited documents
// to recovery copies and offering them again after a crash; the settings
// window. The focused document window is the one menu commands act on.
//
// Open files are watched: saving over a file that someone else changed since
// it was read or last saved asks first, and an unedited document whose file
// changed is offered for reloading.
//
// Once the last document is gone, so is the memory kept for the next
// publishing run (BufferPools).
class DocumentController : public QObject
{
    Q_OBJECT
public:
    // Seconds between the last edit and the autosave of a recovery copy...
    static constexpr double autosaveDelay = 5.0;
    // ...but at the latest this long after the first edit not yet kept in a
    // recovery copy, however the typing goes on.
    static constexpr double autosaveMaxDelay = 30.0;

    DocumentController(DocumentFactory &factory, UserDialogs &dialogs, SharedState &shared,
                       const QString &recoveryRoot = QString(), QObject *parent = nullptr);
    ~DocumentController() override;

    DocumentFactory &factory() const { return m_factory; }
    UserDialogs &dialogs() const { return m_dialogs; }
    SharedState &shared() const { return m_shared; }
    RecentFiles &recentFiles() const { return *m_recentFiles; }
    MenuCommands &menuCommands() const { return *m_menus; }
    RecoveryStore &recoveryStore() const { return *m_recovery; }

    // Makes the document the first New command opens (at launch; it runs the
    // build-number check, so that window may show the release notes).
    void prepareNewDocument();

    // The folder the Open and first Save dialogs start in: the desktop's
    // documents folder when it exists, else the home folder.
    static QString defaultFolder();

    // Changes the two autosave delays (tests).
    void setAutosaveDelays(double delay, double maxDelay);

    DocumentWindow *newDocument();
    // Asks for a file and opens it.
    DocumentWindow *openDocument();
    // Opens a file, or raises its window when it is open already. A file that
    // cannot be read shows the reading error and opens nothing. Opened from
    // an untouched "Untitled" window (never edited, never saved), the new
    // window takes that window's place.
    DocumentWindow *openFile(const QString &path);
    bool save(DocumentWindow *window);
    bool saveAs(DocumentWindow *window);
    bool revert(DocumentWindow *window);
    // Asks about unsaved edits; false when the user cancels.
    bool canClose(DocumentWindow *window);
    // Closes every window (asking about unsaved edits) and then quits; false
    // when the user cancelled.
    bool quit();

    // Offers the recovery copies left by a session that ended unexpectedly.
    void offerRecovery();

    // Shows the settings window, which works on a changelog of its own that
    // no document window shows.
    void showSettings();
    SettingsWindow *settingsWindow() const { return m_settings; }

    QList<DocumentWindow *> windows() const;
    bool isFirstWindow(const DocumentWindow *window) const;
    DocumentWindow *focusedWindow() const { return m_focused; }
    void setFocusedWindow(DocumentWindow *window);

    // Called by a window that is closing for good.
    void windowClosing(DocumentWindow *window);

signals:
    void focusedWindowChanged(tq::DocumentWindow *window);
    // A window's edited state, file or panel changed.
    void windowStateChanged();
    void windowOpened(tq::DocumentWindow *window);

private:
    DocumentWindow *openWindow(std::unique_ptr<ShellDocument> document, const QString &path,
                               DocumentWindow *replacing = nullptr);
    bool writeTo(DocumentWindow *window, const QString &path);
    void watch(DocumentWindow *window);
    void fileChanged(const QString &path);
    void offerReload(DocumentWindow *window);
    void scheduleAutosave(DocumentWindow *window);
    void autosave(DocumentWindow *window);
    // The recovery copy of `id` could not be made: told once until the copy
    // is dropped (the document saved, reverted or closed).
    void recoveryCopyRefused(const QString &id, const QString &error);
    void dropRecoveryCopy(const QString &id);
    QString nextUntitledName();
    void trackFocus();
    void windowDestroyed();

    DocumentFactory &m_factory;
    UserDialogs &m_dialogs;
    SharedState &m_shared;
    std::unique_ptr<RecentFiles> m_recentFiles;
    std::unique_ptr<RecoveryStore> m_recovery;
    std::unique_ptr<MenuCommands> m_menus;
    std::unique_ptr<ShellDocument> m_prepared;
    bool m_preparedOnce = false;
    // The settings window's own changelog, kept for the run.
    std::shared_ptr<Changelog> m_settingsChangelog;
    QList<QPointer<DocumentWindow>> m_windows;
    QPointer<DocumentWindow> m_focused;
    QPointer<SettingsWindow> m_settings;
    QHash<DocumentWindow *, QString> m_recoveryIds;
    // Recovery ids whose refused copy the user was told about.
    QSet<QString> m_recoveryRefusalsShown;
    // When the oldest edit not yet in a recovery copy must be autosaved.
    QHash<DocumentWindow *, QDeadlineTimer> m_autosaveDeadlines;
    // The file of each window as it was read or last written.
    QHash<DocumentWindow *, FileStamp> m_stamps;
    QFileSystemWatcher *m_watcher = nullptr;
    double m_autosaveDelay = autosaveDelay;
    double m_autosaveMaxDelay = autosaveMaxDelay;
    int m_untitledCount = 0;
    bool m_quitting = false;
};

} // namespace tq
