/*
 * Creates, tracks and retires document windows, giving each a random recovery id, a file stamp
 * and, while edits wait, an autosave deadline, all kept in hashes keyed by the window that
 * windowClosing clears. newDocument, openFile and offerRecovery all end in openWindow, which wires
 * the window's edit signal to scheduleAutosave and starts watching its file. writeTo and revert
 * reset the stamp, the deadline and the recovery copy once they succeed. File-change notices wait
 * briefly per window before offerReload compares the file with its stored stamp. Autosave hands a
 * snapshot to RecoveryStore and gets a refusal back on the controller's thread through a queued
 * call.
 */
#include "DocumentController.h"

#include "DocumentWindow.h"
#include "MenuCommands.h"
#include "RecentFiles.h"
#include "RecoveryStore.h"
#include "SettingsWindow.h"
#include "SharedState.h"
#include "ShellDocument.h"
#include "UserDialogs.h"

#include "platform/BufferPools.h"
#include "platform/DelayedTask.h"
#include "platform/FileProblem.h"
#include "platform/Logger.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>
#include <QWindow>

namespace tq {

DocumentController::DocumentController(DocumentFactory &factory, UserDialogs &dialogs, SharedState &shared,
                                       const QString &recoveryRoot, QObject *parent)
    : QObject(parent),
      m_factory(factory),
      m_dialogs(dialogs),
      m_shared(shared),
      m_recentFiles(std::make_unique<RecentFiles>()),
      m_recovery(std::make_unique<RecoveryStore>(recoveryRoot))
{
    // MenuCommands is given the controller itself.
    m_menus = std::make_unique<MenuCommands>(*this);
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &DocumentController::fileChanged);
    // Each focus change works m_focused out again; a window that is no document window, such as
    // the settings window, sets it to null.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &DocumentController::trackFocus);
}

DocumentController::~DocumentController()
{
    // Disconnecting first keeps each window's destroyed signal from reaching windowDestroyed while
    // the controller is being torn down; QPointer skips windows already gone.
    for (const QPointer<DocumentWindow> &window : std::as_const(m_windows)) {
        if (window) {
            window->disconnect(this);
            delete window.data();
        }
    }
    // The settings window deletes itself on close, so the QPointer may be null here, and deleting
    // null does nothing.
    delete m_settings.data();
}

void DocumentController::prepareNewDocument()
{
    Logger::global().debug(QStringLiteral("DocumentScene body"));
    // The next newDocument takes this document; m_preparedOnce stays true so showSettings never
    // prepares a second one.
    m_prepared = m_factory.createNew();
    m_preparedOnce = true;
}

QString DocumentController::defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void DocumentController::setAutosaveDelays(double delay, double maxDelay)
{
    m_autosaveDelay = delay;
    m_autosaveMaxDelay = maxDelay;
}

QString DocumentController::nextUntitledName()
{
    // The count only grows: the first call gives "Untitled", the second "Untitled 2", even if the
    // first window has closed.
    ++m_untitledCount;
    return m_untitledCount == 1 ? tr("Untitled") : tr("Untitled %1").arg(m_untitledCount);
}

DocumentWindow *DocumentController::newDocument()
{
    // Moving out of m_prepared leaves it null, so only one New uses the prepared document and
    // later ones get a fresh one.
    std::unique_ptr<ShellDocument> document = m_prepared ? std::move(m_prepared) : m_factory.createNew();
    return openWindow(std::move(document), QString());
}

DocumentWindow *DocumentController::openDocument()
{
    QString folder;
    // The dialog starts beside the focused document's file; an untitled or absent focused window
    // falls back to defaultFolder.
    if (m_focused && !m_focused->filePath().isEmpty())
        folder = QFileInfo(m_focused->filePath()).absolutePath();
    else
        folder = defaultFolder();
    const QString path = m_dialogs.openFileName(m_focused, folder);
    if (path.isEmpty())
        return nullptr;
    return openFile(path);
}

DocumentWindow *DocumentController::openFile(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a missing file, so a missing path is kept in absolute form
    // instead.
    const QString absolute = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QPointer<DocumentWindow> &window : std::as_const(m_windows)) {
        // Both sides are canonical, so a relative or symlinked path still finds the window already
        // showing that file.
        if (window && !window->filePath().isEmpty() && QFileInfo(window->filePath()).canonicalFilePath() == absolute) {
            window->show();
            window->raise();
            window->activateWindow();
            return window;
        }
    }

    // The document reader checks the file's kind and size before it loads
    // anything, and logs what went wrong.
    QString error;
    std::unique_ptr<ShellDocument> document = m_factory.read(absolute, &error);
    if (!document) {
        // The reader may fail without saying why; the user then gets this generic reason.
        if (error.isEmpty())
            error = tr("The file is not a Tallyquill document.");
        Logger::global().error(QStringLiteral("🛑 Could not open ") + absolute + QStringLiteral(": ") + error);
        // Only a path that no longer exists leaves the recent list; an existing file that fails to
        // read stays in it.
        if (!info.exists())
            m_recentFiles->remove(absolute);
        m_dialogs.showMessage(m_focused, tr("Open Document"),
                              tr("The document “%1” could not be opened.").arg(info.fileName()), error);
        return nullptr;
    }
    m_recentFiles->add(absolute);
    // An untouched "Untitled" window the user opened from gives way.
    DocumentWindow *untouched = m_focused && m_focused->isUntouched() ? m_focused.data() : nullptr;
    return openWindow(std::move(document), absolute, untouched);
}

DocumentWindow *DocumentController::openWindow(std::unique_ptr<ShellDocument> document, const QString &path,
                                               DocumentWindow *replacing)
{
    // Only untitled windows draw a name, so opening files uses up no "Untitled" numbers.
    auto *window = new DocumentWindow(*this, std::move(document), path, path.isEmpty() ? nextUntitledName() : QString());
    m_windows.append(window);
    // Each window gets a fresh UUID, so each one's recovery copy has its own id.
    m_recoveryIds.insert(window, QUuid::createUuid().toString(QUuid::WithoutBraces));
    connect(window, &DocumentWindow::contentEdited, this, [this, window]() { scheduleAutosave(window); });
    connect(window, &DocumentWindow::editedChanged, this, &DocumentController::windowStateChanged);
    connect(window, &DocumentWindow::panelShown, this, &DocumentController::windowStateChanged);
    connect(window, &QObject::destroyed, this, &DocumentController::windowDestroyed);
    watch(window);
    if (replacing) {
        window->setGeometry(replacing->geometry());
        if (replacing->isMaximized())
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
    } else if (m_windows.size() > 1) {
        // Cascade new windows a little.
        for (auto it = m_windows.crbegin() + 1; it != m_windows.crend(); ++it) {
            // Walks back from the entry before the new window, skipping null pointers of destroyed
            // windows, and puts the new window 28 pixels right and down of the most recent live
            // one.
            if (*it) {
                window->move((*it)->pos() + QPoint(28, 28));
                break;
            }
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
    // Set directly rather than waiting for the focus signal, so focusedWindow() is already right
    // when windowOpened is emitted.
    setFocusedWindow(window);
    if (replacing)
        replacing->close(); // untouched: closes without asking
    emit windowOpened(window);
    return window;
}

void DocumentController::watch(DocumentWindow *window)
{
    const QString path = window->filePath();
    m_stamps.insert(window, FileStamp::of(path));
    // The watcher only takes existing files, and one path is added once.
    if (!path.isEmpty() && QFileInfo::exists(path) && !m_watcher->files().contains(path))
        m_watcher->addPath(path);
}

void DocumentController::fileChanged(const QString &path)
{
    // Saving replaces the file, which ends its watch: watch the new one.
    if (QFileInfo::exists(path) && !m_watcher->files().contains(path))
        m_watcher->addPath(path);
    // Windows are matched by the exact path string; one already waiting on its timer is skipped,
    // so a burst of notices leads to one check.
    for (DocumentWindow *window : windows()) {
        if (window->filePath() != path || window->property("tqReloadPending").toBool())
            continue;
        // Writers often touch a file more than once: look when they are done.
        window->setProperty("tqReloadPending", true);
        // The window is the timer's context: if it is destroyed within the 250 ms, the callback
        // never runs.
        QTimer::singleShot(250, window, [this, window]() {
            window->setProperty("tqReloadPending", false);
            offerReload(window);
        });
    }
}

void DocumentController::offerReload(DocumentWindow *window)
{
    const FileStamp now = FileStamp::of(window->filePath());
    // Our own save, a file that went away, or a change already asked about.
    if (!now.exists || now == m_stamps.value(window) || window->property("tqAskingReload").toBool()
        || window->property("tqIgnoredChange").value<qint64>() == now.modifiedNs)
        return;
    // An edited document keeps the user's edits; saving it asks first.
    if (window->isEdited())
        return;
    // Marked while the modal question is open, so a notice arriving meanwhile does not open a
    // second one.
    window->setProperty("tqAskingReload", true);
    const bool reload = m_dialogs.askToReload(window, window->displayName());
    window->setProperty("tqAskingReload", false);
    if (!reload) {
        // Not asked again for this change; saving over it still asks.
        window->setProperty("tqIgnoredChange", QVariant::fromValue(now.modifiedNs));
        return;
    }
    QString error;
    std::unique_ptr<ShellDocument> document = m_factory.read(window->filePath(), &error);
    if (!document) {
        m_dialogs.showMessage(window, tr("Reload Document"),
                              tr("The document “%1” could not be read again.").arg(window->displayName()), error);
        return;
    }
    window->replaceDocument(std::move(document));
    window->setEdited(false);
    // The stamp taken before the question becomes the reference, so a notice for this same file
    // state is treated as known.
    m_stamps.insert(window, now);
    emit windowStateChanged();
}

bool DocumentController::writeTo(DocumentWindow *window, const QString &path)
{
    // Someone else wrote the document's file since we read or saved it:
    // their changes would go without a word.
    if (!window->filePath().isEmpty() && QFileInfo(path).absoluteFilePath() == window->filePath()) {
        // Checked only when writing over the window's own file; Save As to another path writes
        // without this question. Declining writes nothing and returns false.
        const FileStamp now = FileStamp::of(path);
        if (now.exists && now != m_stamps.value(window) && !m_dialogs.confirmOverwrite(window, window->displayName()))
            return false;
    }
    // Typing still within its pause goes into this save: announced later,
    // it would mark the saved document edited again.
    window->document()->flushPendingEdits();
    QString error;
    QString detail;
    const QByteArray data = window->document()->write(&error);
    // An empty result from write counts as failure, with the reason write gave in error.
    bool ok = !data.isEmpty();
    if (ok)
        ok = FileProblem::writeAtomically(path, data, &error, &detail);
    if (!ok) {
        Logger::global().error(QStringLiteral("🛑 Could not save ") + path + QStringLiteral(": ") + error
                               + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
        m_dialogs.showMessage(window, tr("Save Document"),
                              tr("The document “%1” could not be saved.").arg(QFileInfo(path).fileName()), error);
        return false;
    }
    Logger::global().info(QStringLiteral("💾 Saved ") + path);
    // Kept so that after Save As the watch moves from the old file to the new one.
    const QString previous = window->filePath();
    window->setFilePath(QFileInfo(path).absoluteFilePath());
    window->setEdited(false);
    window->document()->setDocumentUrl(QUrl::fromLocalFile(window->filePath()));
    if (!previous.isEmpty() && previous != window->filePath())
        m_watcher->removePath(previous);
    // Re-watching also stores the new stamp, so the change notice caused by this save matches it
    // and offers no reload.
    watch(window);
    // The file now holds the edits, so their deadline and recovery copy go; an autosave task still
    // pending finds the window unedited and does nothing.
    m_autosaveDeadlines.remove(window);
    dropRecoveryCopy(m_recoveryIds.value(window));
    m_recentFiles->add(window->filePath());
    emit windowStateChanged();
    return true;
}

bool DocumentController::save(DocumentWindow *window)
{
    // An untitled document's first Save is a Save As.
    if (window->filePath().isEmpty())
        return saveAs(window);
    return writeTo(window, window->filePath());
}

bool DocumentController::saveAs(DocumentWindow *window)
{
    QString suggested = window->filePath();
    // For example, the documents folder plus "Untitled 2.tallyquill" for the second untitled
    // window.
    if (suggested.isEmpty())
        suggested = defaultFolder() + QLatin1Char('/') + window->displayName() + QStringLiteral(".tallyquill");
    QString path = m_dialogs.saveFileName(window, suggested);
    if (path.isEmpty())
        return false;
    // The extension is added only when the name has none, so "notes.txt" is kept as given.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tallyquill");
    return writeTo(window, path);
}

bool DocumentController::revert(DocumentWindow *window)
{
    // An untitled document has nothing to revert to; nothing is asked.
    if (window->filePath().isEmpty())
        return false;
    if (window->isEdited() && !m_dialogs.confirmRevert(window, window->displayName()))
        return false;
    QString error;
    // Taken before reading: a change landing between the two leaves a mismatch that the next check
    // still catches.
    const FileStamp stamp = FileStamp::of(window->filePath());
    std::unique_ptr<ShellDocument> document = m_factory.read(window->filePath(), &error);
    if (!document) {
        m_dialogs.showMessage(window, tr("Revert to Saved"),
                              tr("The document “%1” could not be read again.").arg(window->displayName()), error);
        return false;
    }
    window->replaceDocument(std::move(document));
    window->setEdited(false);
    m_stamps.insert(window, stamp);
    m_autosaveDeadlines.remove(window);
    dropRecoveryCopy(m_recoveryIds.value(window));
    emit windowStateChanged();
    return true;
}

bool DocumentController::canClose(DocumentWindow *window)
{
    if (!window->isEdited())
        return true;
    // Brought to the front so the user sees which document the question is about.
    window->show();
    window->raise();
    window->activateWindow();
    switch (m_dialogs.askToSave(window, window->displayName())) {
    case UserDialogs::SaveAnswer::Save:
        // Save may turn into Save As and be cancelled there; the false it then returns keeps the
        // window open.
        return save(window);
    case UserDialogs::SaveAnswer::Discard:
        return true;
    case UserDialogs::SaveAnswer::Cancel:
        break;
    }
    return false;
}

void DocumentController::windowClosing(DocumentWindow *window)
{
    // take removes the id from the hash as it reads it.
    dropRecoveryCopy(m_recoveryIds.take(window));
    m_autosaveDeadlines.remove(window);
    m_stamps.remove(window);
    if (!window->filePath().isEmpty())
        m_watcher->removePath(window->filePath());
    m_windows.removeAll(window);
    // The window leaving clears the focus and tells listeners, even before another window becomes
    // active.
    if (m_focused == window) {
        m_focused = nullptr;
        emit focusedWindowChanged(nullptr);
    }
    emit windowStateChanged();
}

void DocumentController::windowDestroyed()
{
    // What the last document held is all freed on the next turn of the event
    // loop, after its window's destruction.
    if (windows().isEmpty()) {
        // Checked again when the task runs, since a window may have opened in between.
        startDelayedTask(this, 0, [this]() {
            if (windows().isEmpty())
                BufferPools::standard().letGo();
        });
    }
}

bool DocumentController::quit()
{
    // A second quit while the first is still closing windows returns false at once.
    if (m_quitting)
        return false;
    m_quitting = true;
    // A copy is walked, since m_windows can change while windows close.
    const QList<QPointer<DocumentWindow>> windows = m_windows;
    for (const QPointer<DocumentWindow> &window : windows) {
        // The first window that refuses to close stops the quit; the windows after it stay open.
        if (window && !window->close()) {
            m_quitting = false;
            return false;
        }
    }
    if (m_settings)
        m_settings->close();
    m_quitting = false;
    QCoreApplication::quit();
    return true;
}

void DocumentController::scheduleAutosave(DocumentWindow *window)
{
    // One pending autosave per window; a newer edit restarts the wait, but
    // never beyond the deadline set by the first edit after the last copy.
    static const char *kTask = "tqAutosaveTask";
    // For example, with 5 and 30 seconds: a first edit at t=0 sets a deadline at 30; edits every 2
    // seconds each restart the 5-second wait; an edit at t=27 finds 3 seconds left, so the copy is
    // written at 30 however the typing goes on.
    DelayedTask pending = window->property(kTask).value<DelayedTask>();
    pending.cancel();
    auto deadline = m_autosaveDeadlines.find(window);
    if (deadline == m_autosaveDeadlines.end())
        deadline = m_autosaveDeadlines.insert(window, QDeadlineTimer(qint64(m_autosaveMaxDelay * 1000)));
    const double delay = std::min(m_autosaveDelay, double(deadline->remainingTime()) / 1000.0);
    // An expired deadline gives zero remaining time, and max keeps the delay from going below
    // zero.
    const DelayedTask task = startDelayedTask(window, std::max(0.0, delay), [this, window]() { autosave(window); });
    window->setProperty(kTask, QVariant::fromValue(task));
}

void DocumentController::autosave(DocumentWindow *window)
{
    // Removed first, so the next edit after this copy starts a new full deadline.
    m_autosaveDeadlines.remove(window);
    if (!window->isEdited())
        return;
    // Written off the main thread from a copy taken now, so that typing goes
    // on while a large document is archived.
    const QString id = m_recoveryIds.value(window);
    m_recovery->writeLater(id, window->filePath(), window->displayName(), window->document()->snapshot(),
                           [this, id](const QString &error) {
                               // The callback may run on the writing thread; the queued call
                               // brings the refusal onto the controller's thread before any
                               // dialog.
                               QMetaObject::invokeMethod(
                                   this, [this, id, error] { recoveryCopyRefused(id, error); }, Qt::QueuedConnection);
                           });
}

void DocumentController::recoveryCopyRefused(const QString &id, const QString &error)
{
    // A window closed since the copy was started has no id any more, so nothing is shown.
    DocumentWindow *window = m_recoveryIds.key(id);
    if (!window || m_recoveryRefusalsShown.contains(id))
        return;
    m_recoveryRefusalsShown.insert(id);
    m_dialogs.showMessage(window, tr("Autosave"),
                          tr("The unsaved changes of “%1” can’t be kept for recovery.").arg(window->displayName()),
                          error);
}

void DocumentController::dropRecoveryCopy(const QString &id)
{
    m_recovery->remove(id);
    m_recoveryRefusalsShown.remove(id);
}

void DocumentController::offerRecovery()
{
    const QList<RecoveryStore::Entry> entries = m_recovery->orphans();
    if (entries.isEmpty())
        return;
    QStringList names;
    for (const RecoveryStore::Entry &entry : entries)
        names.append(entry.originalPath.isEmpty() ? entry.displayName : entry.originalPath);
    const UserDialogs::RecoveryAnswer answer = m_dialogs.askToRecover(names);
    // Later leaves every copy on disk to be offered again; any other answer than Recover discards
    // each copy unopened.
    if (answer == UserDialogs::RecoveryAnswer::Later)
        return;
    for (const RecoveryStore::Entry &entry : entries) {
        if (answer == UserDialogs::RecoveryAnswer::Recover) {
            QString error;
            std::unique_ptr<ShellDocument> document = m_factory.read(entry.dataPath, &error);
            if (!document) {
                m_dialogs.showMessage(nullptr, tr("Recover Documents"),
                                      tr("The unsaved changes of “%1” could not be read.").arg(entry.displayName),
                                      error);
                // continue skips the discard below, so a copy that cannot be read stays on disk.
                continue;
            }
            DocumentWindow *window = openWindow(std::move(document), entry.originalPath);
            // The window is marked edited and autosaved at once, so its contents get a copy under
            // the new window's id before the old copy is discarded.
            window->setEdited(true);
            autosave(window);
        }
        RecoveryStore::discard(entry);
    }
}

void DocumentController::showSettings()
{
    // The QPointer turns null once a closed settings window deletes itself, so a new one is built
    // on the kept changelog.
    if (!m_settings) {
        // The prepared document runs the build-number check first, so the
        // release notes still open in the first New window.
        if (!m_preparedOnce)
            prepareNewDocument();
        // The settings work on a changelog of their own, made as a new
        // document's is and shown in no window; reopening the window finds
        // the choices made before.
        std::unique_ptr<ShellDocument> document =
            m_settingsChangelog ? m_factory.createFor(m_settingsChangelog) : m_factory.createNew();
        m_settingsChangelog = document->changelog();
        m_settings = new SettingsWindow(std::move(document), m_shared);
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

QList<DocumentWindow *> DocumentController::windows() const
{
    QList<DocumentWindow *> result;
    for (const QPointer<DocumentWindow> &window : m_windows) {
        if (window)
            result.append(window);
    }
    return result;
}

bool DocumentController::isFirstWindow(const DocumentWindow *window) const
{
    const QList<DocumentWindow *> all = windows();
    // Only live windows count, so a destroyed first window passes the role to the next.
    return !all.isEmpty() && all.constFirst() == window;
}

void DocumentController::setFocusedWindow(DocumentWindow *window)
{
    // Setting the same window again emits nothing.
    if (m_focused == window)
        return;
    m_focused = window;
    emit focusedWindowChanged(window);
}

void DocumentController::trackFocus()
{
    QWidget *active = QApplication::activeWindow();
    if (!active)
        return; // another application is in front; keep the last document
    DocumentWindow *document = nullptr;
    // Walks up the parents, so a dialog belonging to a document still counts as that document.
    for (QWidget *w = active; w && !document; w = w->parentWidget())
        document = qobject_cast<DocumentWindow *>(w);
    setFocusedWindow(document);
}

} // namespace tq
