#include "DocumentController.h"

#include "DocumentWindow.h"
#include "MenuCommands.h"
#include "RecentFiles.h"
#include "RecoveryStore.h"
#include "SettingsWindow.h"
#include "SharedState.h"
#include "ShellDocument.h"
#include "UserDialogs.h"

#include "platform/DelayedTask.h"
#include "platform/Logger.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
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
    m_menus = std::make_unique<MenuCommands>(*this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &DocumentController::trackFocus);
}

DocumentController::~DocumentController()
{
    for (const QPointer<DocumentWindow> &window : std::as_const(m_windows)) {
        if (window) {
            window->disconnect(this);
            delete window.data();
        }
    }
    delete m_settings.data();
}

void DocumentController::prepareNewDocument()
{
    m_prepared = m_factory.createNew();
}

QString DocumentController::nextUntitledName()
{
    ++m_untitledCount;
    return m_untitledCount == 1 ? tr("Untitled") : tr("Untitled %1").arg(m_untitledCount);
}

DocumentWindow *DocumentController::newDocument()
{
    std::unique_ptr<ShellDocument> document = m_prepared ? std::move(m_prepared) : m_factory.createNew();
    return openWindow(std::move(document), QString());
}

DocumentWindow *DocumentController::openDocument()
{
    QString folder;
    if (m_focused && !m_focused->filePath().isEmpty())
        folder = QFileInfo(m_focused->filePath()).absolutePath();
    else
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = m_dialogs.openFileName(m_focused, folder);
    if (path.isEmpty())
        return nullptr;
    return openFile(path);
}

DocumentWindow *DocumentController::openFile(const QString &path)
{
    const QFileInfo info(path);
    const QString absolute = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QPointer<DocumentWindow> &window : std::as_const(m_windows)) {
        if (window && !window->filePath().isEmpty() && QFileInfo(window->filePath()).canonicalFilePath() == absolute) {
            window->show();
            window->raise();
            window->activateWindow();
            return window;
        }
    }

    const QString name = info.fileName();
    QFile file(absolute);
    QString error;
    std::unique_ptr<ShellDocument> document;
    if (!info.isFile()) {
        error = info.exists() ? tr("It is not a file.") : tr("The file does not exist.");
    } else if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        document = m_factory.read(file.readAll(), &error);
        if (!document && error.isEmpty())
            error = tr("The file is not a Tallyquill document.");
    }
    if (!document) {
        Logger::global().error(QStringLiteral("🛑 Could not open ") + absolute + QStringLiteral(": ") + error);
        if (!info.exists())
            m_recentFiles->remove(absolute);
        m_dialogs.showMessage(m_focused, tr("Open Document"),
                              tr("The document “%1” could not be opened.").arg(name), error);
        return nullptr;
    }
    m_recentFiles->add(absolute);
    return openWindow(std::move(document), absolute);
}

DocumentWindow *DocumentController::openWindow(std::unique_ptr<ShellDocument> document, const QString &path)
{
    auto *window = new DocumentWindow(*this, std::move(document), path, path.isEmpty() ? nextUntitledName() : QString());
    m_windows.append(window);
    m_recoveryIds.insert(window, QUuid::createUuid().toString(QUuid::WithoutBraces));
    connect(window, &DocumentWindow::contentEdited, this, [this, window]() { scheduleAutosave(window); });
    connect(window, &DocumentWindow::editedChanged, this, &DocumentController::windowStateChanged);
    // Cascade new windows a little.
    if (m_windows.size() > 1) {
        for (auto it = m_windows.crbegin() + 1; it != m_windows.crend(); ++it) {
            if (*it) {
                window->move((*it)->pos() + QPoint(28, 28));
                break;
            }
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
    setFocusedWindow(window);
    emit windowOpened(window);
    return window;
}

bool DocumentController::writeTo(DocumentWindow *window, const QString &path)
{
    QString error;
    const QByteArray data = window->document()->write(&error);
    bool ok = !data.isEmpty();
    if (ok) {
        QSaveFile file(path);
        ok = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
        if (!ok)
            error = file.errorString();
    }
    if (!ok) {
        Logger::global().error(QStringLiteral("🛑 Could not save ") + path + QStringLiteral(": ") + error);
        m_dialogs.showMessage(window, tr("Save Document"),
                              tr("The document “%1” could not be saved.").arg(QFileInfo(path).fileName()), error);
        return false;
    }
    Logger::global().info(QStringLiteral("💾 Saved ") + path);
    window->setFilePath(QFileInfo(path).absoluteFilePath());
    window->setEdited(false);
    window->document()->setDocumentUrl(QUrl::fromLocalFile(window->filePath()));
    m_recovery->remove(m_recoveryIds.value(window));
    m_recentFiles->add(window->filePath());
    emit windowStateChanged();
    return true;
}

bool DocumentController::save(DocumentWindow *window)
{
    if (window->filePath().isEmpty())
        return saveAs(window);
    return writeTo(window, window->filePath());
}

bool DocumentController::saveAs(DocumentWindow *window)
{
    QString suggested = window->filePath();
    if (suggested.isEmpty()) {
        suggested = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
                    + window->displayName() + QStringLiteral(".tallyquill");
    }
    QString path = m_dialogs.saveFileName(window, suggested);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tallyquill");
    return writeTo(window, path);
}

bool DocumentController::revert(DocumentWindow *window)
{
    if (window->filePath().isEmpty())
        return false;
    if (window->isEdited() && !m_dialogs.confirmRevert(window, window->displayName()))
        return false;
    QFile file(window->filePath());
    QString error;
    std::unique_ptr<ShellDocument> document;
    if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else
        document = m_factory.read(file.readAll(), &error);
    if (!document) {
        m_dialogs.showMessage(window, tr("Revert to Saved"),
                              tr("The document “%1” could not be read again.").arg(window->displayName()), error);
        return false;
    }
    window->replaceDocument(std::move(document));
    window->setEdited(false);
    m_recovery->remove(m_recoveryIds.value(window));
    emit windowStateChanged();
    return true;
}

bool DocumentController::canClose(DocumentWindow *window)
{
    if (!window->isEdited())
        return true;
    window->show();
    window->raise();
    window->activateWindow();
    switch (m_dialogs.askToSave(window, window->displayName())) {
    case UserDialogs::SaveAnswer::Save:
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
    m_recovery->remove(m_recoveryIds.take(window));
    m_windows.removeAll(window);
    if (m_focused == window) {
        m_focused = nullptr;
        emit focusedWindowChanged(nullptr);
    }
    emit windowStateChanged();
}

bool DocumentController::quit()
{
    if (m_quitting)
        return false;
    m_quitting = true;
    const QList<QPointer<DocumentWindow>> windows = m_windows;
    for (const QPointer<DocumentWindow> &window : windows) {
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
    // One pending autosave per window; a newer edit restarts the wait.
    static const char *kTask = "tqAutosaveTask";
    DelayedTask pending = window->property(kTask).value<DelayedTask>();
    pending.cancel();
    const DelayedTask task = startDelayedTask(window, autosaveDelay, [this, window]() { autosave(window); });
    window->setProperty(kTask, QVariant::fromValue(task));
}

void DocumentController::autosave(DocumentWindow *window)
{
    if (!window->isEdited())
        return;
    QString error;
    const QByteArray data = window->document()->write(&error);
    if (data.isEmpty()) {
        Logger::global().error(QStringLiteral("🛑 Could not autosave ") + window->displayName() + QStringLiteral(": ")
                               + error);
        return;
    }
    m_recovery->write(m_recoveryIds.value(window), window->filePath(), window->displayName(), data);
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
    if (answer == UserDialogs::RecoveryAnswer::Later)
        return;
    for (const RecoveryStore::Entry &entry : entries) {
        if (answer == UserDialogs::RecoveryAnswer::Recover) {
            QFile file(entry.dataPath);
            QString error;
            std::unique_ptr<ShellDocument> document;
            if (file.open(QIODevice::ReadOnly))
                document = m_factory.read(file.readAll(), &error);
            if (!document) {
                m_dialogs.showMessage(nullptr, tr("Recover Documents"),
                                      tr("The unsaved changes of “%1” could not be read.").arg(entry.displayName),
                                      error);
                continue;
            }
            DocumentWindow *window = openWindow(std::move(document), entry.originalPath);
            window->setEdited(true);
            autosave(window);
        }
        RecoveryStore::discard(entry);
    }
}

void DocumentController::showSettings()
{
    if (!m_settings) {
        m_settings = new SettingsWindow(m_factory.createNew(), m_shared);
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
    return !all.isEmpty() && all.constFirst() == window;
}

void DocumentController::setFocusedWindow(DocumentWindow *window)
{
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
    for (QWidget *w = active; w && !document; w = w->parentWidget())
        document = qobject_cast<DocumentWindow *>(w);
    setFocusedWindow(document);
}

} // namespace tq
