#include "DocumentWindow.h"

#include "DocumentController.h"
#include "ErrorHandling.h"
#include "MenuCommands.h"
#include "PanelFactory.h"
#include "ReleaseNotes.h"
#include "ReleaseNotesView.h"
#include "ShellDocument.h"
#include "UserDialogs.h"

#include "platform/AppIdentity.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>
#include <QWindow>

namespace tq {

namespace {
const QString kFrameKey = QStringLiteral("Main Window");
}

DocumentWindow::DocumentWindow(DocumentController &controller, std::unique_ptr<ShellDocument> document,
                               const QString &filePath, const QString &untitledName, QWidget *parent)
    : QMainWindow(parent),
      m_controller(controller),
      m_document(std::move(document)),
      m_filePath(filePath),
      m_untitledName(untitledName)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("documentWindow"));
    setMinimumSize(1280, 700);
    setMaximumSize(8000, 4000);
    resize(1280, 760);

    m_toolBar = new QToolBar(tr("Toolbar"), this);
    m_toolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(22, 22));
    m_toolBar->setMinimumHeight(48);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_stack = new QStackedWidget(this);
    m_blank = new QWidget(m_stack);
    m_stack->addWidget(m_blank);
    setCentralWidget(m_stack);

    m_buildAhead = new QTimer(this);
    m_buildAhead->setSingleShot(true);
    m_buildAhead->setInterval(0);
    connect(m_buildAhead, &QTimer::timeout, this, &DocumentWindow::buildPanelsAhead);

    m_errorHandling = new ErrorHandling(this);
    m_alertHandling = new AlertHandling(this);
    connect(m_errorHandling, &ErrorHandling::currentAlertChanged, this, [this]() {
        QTimer::singleShot(0, this, &DocumentWindow::presentError);
    });
    connect(m_alertHandling, &AlertHandling::currentAlertChanged, this, [this]() {
        QTimer::singleShot(0, this, &DocumentWindow::presentAlert);
    });

    controller.menuCommands().populate(menuBar(), this);

    connectDocument();
    updateTitle();
    refresh();
}

DocumentWindow::~DocumentWindow()
{
    // Panels may refer to the document: remove them before it goes.
    m_panel = nullptr;
    qDeleteAll(m_stack->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_toolBar;
    m_toolBar = nullptr;
}

void DocumentWindow::connectDocument()
{
    connect(m_document.get(), &ShellDocument::edited, this, [this]() {
        setEdited(true);
        emit contentEdited();
    });
    connect(m_document.get(), &ShellDocument::viewChanged, this, &DocumentWindow::refresh);
}

void DocumentWindow::replaceDocument(std::unique_ptr<ShellDocument> document)
{
    // Sheets open over the window act on the document they were opened for:
    // they close, cancelled, before it goes.
    const QList<QDialog *> found = findChildren<QDialog *>();
    const QList<QPointer<QDialog>> sheets(found.cbegin(), found.cend());
    for (const QPointer<QDialog> &sheet : sheets) {
        if (sheet && sheet->isVisible())
            sheet->reject();
    }
    m_buildAhead->stop();
    m_paintedDocument = false;
    dropKeptPanels();
    delete m_panel;
    m_panel = nullptr;
    m_hasPanel = false;
    m_document = std::move(document);
    connectDocument();
    m_document->setDocumentUrl(m_filePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_filePath));
    refresh();
}

void DocumentWindow::setFilePath(const QString &path)
{
    m_filePath = path;
    updateTitle();
}

QString DocumentWindow::displayName() const
{
    return m_filePath.isEmpty() ? m_untitledName : QFileInfo(m_filePath).fileName();
}

void DocumentWindow::setEdited(bool edited)
{
    if (edited == m_edited)
        return;
    m_edited = edited;
    m_everEdited = m_everEdited || edited;
    setWindowModified(edited);
    emit editedChanged(edited);
}

void DocumentWindow::updateTitle()
{
    setWindowTitle(displayName() + QStringLiteral("[*] — ") + AppIdentity::name());
    setWindowFilePath(m_filePath);
    setWindowModified(m_edited);
}

PanelContext DocumentWindow::panelContext() const
{
    PanelContext context;
    context.window = const_cast<DocumentWindow *>(this);
    context.document = m_document.get();
    context.changelog = m_document->changelog();
    context.shared = &m_controller.shared();
    context.toolBar = m_toolBar;
    return context;
}

void DocumentWindow::switchPanel(Panel panel, PanelMemory memory)
{
    m_document->setCurrentPanel(panel);
    if (memory == PanelMemory::Remember)
        UserDefaults::standard().setLastUsedPanel(int(panel));
    m_document->sendViewChange();
}

void DocumentWindow::refresh()
{
    const Panel wanted = m_document->currentPanel();
    if (!m_hasPanel || wanted != m_shownPanel)
        showPanel(wanted);
    if (m_document->showAppChangelog() && !m_releaseNotes)
        openReleaseNotes();
}

void DocumentWindow::showPanel(Panel panel)
{
    putAwayPanel();
    m_shownPanel = panel;
    m_hasPanel = true;
    auto kept = m_keptPanels.find(int(panel));
    if (kept != m_keptPanels.end() && kept->widget) {
        m_panel = kept->widget;
        for (const QPointer<QAction> &action : std::as_const(kept->hiddenActions)) {
            if (action)
                action->setVisible(true);
        }
        kept->hiddenActions.clear();
    } else {
        m_keptPanels.remove(int(panel));
        const QList<QAction *> before = m_toolBar->actions();
        m_panel = PanelFactory::create(panel, panelContext());
        m_stack->addWidget(m_panel);
        keepPanel(panel, m_panel, before);
    }
    m_stack->setCurrentWidget(m_panel);
    focusPanel();
    emit panelShown(panel);
}

void DocumentWindow::keepPanel(Panel panel, QWidget *widget, const QList<QAction *> &before)
{
    if (!PanelFactory::keepsPanel(panel))
        return;
    KeptPanel &entry = m_keptPanels[int(panel)];
    entry.widget = widget;
    for (QAction *action : m_toolBar->actions()) {
        if (!before.contains(action))
            entry.toolBarActions.append(action);
    }
}

void DocumentWindow::buildPanelsAhead()
{
    for (const Panel panel : PanelFactory::keptPanels()) {
        if ((m_hasPanel && panel == m_shownPanel) || m_keptPanels.value(int(panel)).widget)
            continue;
        PanelContext context = panelContext();
        context.outOfView = true;
        const QList<QAction *> before = m_toolBar->actions();
        QWidget *widget = PanelFactory::build(panel, context);
        if (!widget)
            continue;
        // Not the stack's current widget: it stays hidden, and so do the
        // toolbar items it added, until the panel is shown.
        m_stack->addWidget(widget);
        keepPanel(panel, widget, before);
        KeptPanel &entry = m_keptPanels[int(panel)];
        for (const QPointer<QAction> &action : std::as_const(entry.toolBarActions)) {
            if (action && action->isVisible()) {
                action->setVisible(false);
                entry.hiddenActions.append(action);
            }
        }
    }
}

void DocumentWindow::putAwayPanel()
{
    if (m_panel) {
        // The keyboard leaves with the panel, and the stack shows nothing
        // until the next panel is in: taking the shown panel out would
        // otherwise bring a kept one on screen on the way.
        if (QWidget *focus = focusWidget(); focus && m_panel->isAncestorOf(focus))
            focus->clearFocus();
        m_stack->setCurrentWidget(m_blank);
    }
    // A kept panel goes out of view with its toolbar items; any other panel
    // goes for good, and so does whatever it added to the toolbar.
    auto kept = m_keptPanels.find(int(m_shownPanel));
    if (m_panel && kept != m_keptPanels.end() && kept->widget == m_panel) {
        for (const QPointer<QAction> &action : std::as_const(kept->toolBarActions)) {
            if (action && action->isVisible()) {
                action->setVisible(false);
                kept->hiddenActions.append(action);
            }
        }
        m_panel = nullptr;
        return;
    }
    if (m_panel) {
        m_stack->removeWidget(m_panel);
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    QSet<QAction *> keptActions;
    for (const KeptPanel &entry : std::as_const(m_keptPanels)) {
        if (!entry.widget)
            continue;
        for (const QPointer<QAction> &action : entry.toolBarActions)
            keptActions.insert(action);
    }
    const QList<QAction *> actions = m_toolBar->actions();
    for (QAction *action : actions) {
        if (keptActions.contains(action))
            continue;
        m_toolBar->removeAction(action);
        if (action->parent() == m_toolBar)
            action->deleteLater();
    }
}

void DocumentWindow::dropKeptPanels()
{
    for (const KeptPanel &entry : std::as_const(m_keptPanels)) {
        for (const QPointer<QAction> &action : entry.toolBarActions) {
            if (!action)
                continue;
            m_toolBar->removeAction(action);
            if (action->parent() == m_toolBar)
                action->deleteLater();
        }
        if (entry.widget && entry.widget != m_panel) {
            m_stack->removeWidget(entry.widget);
            delete entry.widget;
        }
    }
    m_keptPanels.clear();
}

void DocumentWindow::focusPanel()
{
    // The keyboard was in the panel that went, or nowhere: it moves to the
    // new panel's first control, so that Tab and typing go on from there.
    // Focus a command put elsewhere meanwhile stays where it is. While the
    // window is not active (a dialog over it has just closed and the
    // activation is still on its way), the control chosen here is the one
    // the window gives the keyboard once it is active again.
    if (!isVisible())
        return;
    QWidget *focus = isActiveWindow() ? QApplication::focusWidget() : focusWidget();
    const bool inOldPanel = focus && m_stack->isAncestorOf(focus) && !m_panel->isAncestorOf(focus);
    if (focus && focus->window() == this && focus->isVisible() && !inOldPanel && !m_toolBar->isAncestorOf(focus))
        return;
    // The panel's first control in the window's Tab order, which a panel may
    // have arranged to follow its reading order. A scroll area that only
    // holds the panel's form is passed over for the first control it holds.
    for (const bool takeContainers : {false, true}) {
        for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (!m_panel->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled()
                || !w->isVisibleTo(this))
                continue;
            if (!takeContainers && qobject_cast<QScrollArea *>(w))
                continue;
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void DocumentWindow::openReleaseNotes()
{
    m_releaseNotes = new ReleaseNotesView(m_document.get(), ReleaseNotes::defaultPath(), this);
    m_releaseNotes->setAttribute(Qt::WA_DeleteOnClose);
    if (isVisible()) {
        m_releaseNotes->open();
        return;
    }
    // Opened before its window shows, a sheet may be stacked below it, where
    // its modality would hold the keyboard out of both: it opens once the
    // window is up.
    QTimer::singleShot(0, m_releaseNotes, [this]() {
        if (m_releaseNotes && !m_releaseNotes->isVisible())
            m_releaseNotes->open();
    });
}

void DocumentWindow::presentError()
{
    const std::optional<ErrorAlert> alert = m_errorHandling->currentAlert();
    if (!alert)
        return;
    m_controller.dialogs().showMessage(this, tr("Error"), alert->message);
    if (alert->dismissAction)
        alert->dismissAction();
    if (m_errorHandling->currentAlert() && m_errorHandling->currentAlert()->id == alert->id)
        m_errorHandling->setCurrentAlert(std::nullopt);
}

void DocumentWindow::presentAlert()
{
    const std::optional<SaveAlert> alert = m_alertHandling->currentAlert();
    if (!alert)
        return;
    m_controller.dialogs().showMessage(this, tr("Alert"), alert->message);
    if (alert->dismissAction)
        alert->dismissAction();
    if (m_alertHandling->currentAlert() && m_alertHandling->currentAlert()->id == alert->id)
        m_alertHandling->setCurrentAlert(std::nullopt);
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    // Typing still within its pause counts before closing is decided.
    m_document->flushPendingEdits();
    if (!m_controller.canClose(this)) {
        event->ignore();
        return;
    }
    if (m_controller.isFirstWindow(this))
        UserDefaults::standard().setValue(kFrameKey, saveGeometry());
    event->accept();
    m_buildAhead->stop();
    m_controller.windowClosing(this);
}

bool DocumentWindow::event(QEvent *event)
{
    // A window paints on an update request, and first on the expose of its
    // native window (see eventFilter).
    if (event->type() == QEvent::UpdateRequest)
        notePainting();
    return QMainWindow::event(event);
}

bool DocumentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        notePainting();
    return QMainWindow::eventFilter(watched, event);
}

void DocumentWindow::notePainting()
{
    // The window paints right after this: the document is then in view, and
    // what is left to build ahead waits for the events queued behind that
    // frame.
    if (m_paintedDocument || !isVisible() || !windowHandle() || !windowHandle()->isExposed())
        return;
    m_paintedDocument = true;
    if (!PanelFactory::keptPanels().isEmpty())
        m_buildAhead->start();
}

void DocumentWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first window keeps its frame under "Main Window".
    if (!event->spontaneous() && m_controller.isFirstWindow(this) && !property("frameRestored").toBool()) {
        setProperty("frameRestored", true);
        const QByteArray frame = UserDefaults::standard().value(kFrameKey).toByteArray();
        if (!frame.isEmpty())
            restoreGeometry(frame);
    }
    if (QWindow *handle = windowHandle(); handle && handle != m_watchedWindow) {
        handle->installEventFilter(this);
        m_watchedWindow = handle;
    }
    m_document->setDocumentUrl(m_filePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_filePath));
}

void DocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_controller.setFocusedWindow(this);
}

} // namespace tq
