#include "ChangesManagerView.h"

#include "AddReleaseView.h"
#include "ModelWatch.h"
#include "ReleaseEditorView.h"
#include "ReleaseListModel.h"
#include "ReleaseListRowDelegate.h"
#include "ReleaseStyle.h"
#include "ReleaseTrashButtons.h"

#include "model/Changelog.h"
#include "model/Release.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"
#include "previews/PreviewView.h"
#include "releases/ReleaseEdits.h"
#include "releases/ReleaseListing.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "shell/DocumentWindow.h"
#include "shell/PanelSwitchButtons.h"
#include "style/FocusOrder.h"
#include "style/ImageAssets.h"
#include "shell/SharedState.h"
#include "style/SymbolIcon.h"
#include "shell/ToolBarTitle.h"

#include <QApplication>
#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <utility>

namespace tq {

namespace {

// Holds the release editor and draws the dashed outline around it while the
// release is in the trash.
class OutlineHost : public QWidget
{
public:
    using QWidget::QWidget;
    void setOutlined(bool outlined)
    {
        if (outlined != m_outlined) {
            m_outlined = outlined;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_outlined)
            ReleaseStyle::paintDashedOutline(this, ColorRegistry::color(QStringLiteral("KL_RedOrange")), 2);
    }

private:
    bool m_outlined = false;
};

QString shortcutText(const QKeySequence &keys) { return keys.toString(QKeySequence::NativeText); }

QString describe(const ReleasePtr &release)
{
    if (!release)
        return QStringLiteral("nil");
    return QStringLiteral("Release(%1 %2)").arg(release->versionString(), release->id().toString(QUuid::WithoutBraces));
}

} // namespace

ChangesManagerView::ChangesManagerView(const PanelContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_changelog(context.changelog)
{
    setObjectName(QStringLiteral("releasesPanel"));
    TrashShowState *trash = m_context.shared ? &m_context.shared->trashShowState : nullptr;

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    root->addWidget(split);

    m_model = new ReleaseListModel(m_changelog, trash, this);
    m_list = new QListView(split);
    m_list->setObjectName(QStringLiteral("releaseList"));
    m_list->setAccessibleName(tr("Releases"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ReleaseListRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->setMinimumWidth(240);
    m_list->setFrameShape(QFrame::NoFrame);
    split->addWidget(m_list);

    auto *detail = new QSplitter(Qt::Horizontal, split);
    detail->setChildrenCollapsible(false);
    m_detail = new QStackedWidget(detail);
    m_detail->setMinimumWidth(640);

    auto *empty = new QWidget(m_detail);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    m_logo = new QLabel(empty);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setPixmap(ImageAssets::pixmap(QStringLiteral("logo"), QSize(96, 96), devicePixelRatioF()));
    m_logo->setAccessibleName(tr("Tallyquill"));
    emptyLayout->addWidget(m_logo);
    auto *nothing = new QLabel(tr("Nothing selected"), empty);
    nothing->setObjectName(QStringLiteral("nothingSelected"));
    nothing->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(nothing);
    emptyLayout->addStretch(1);
    m_detail->addWidget(empty);

    m_editorHost = new OutlineHost(m_detail);
    auto *hostLayout = new QVBoxLayout(m_editorHost);
    hostLayout->setContentsMargins(2, 2, 2, 2);
    m_detail->addWidget(m_editorHost);
    detail->addWidget(m_detail);

    auto *previewHost = new QWidget(detail);
    auto *previewLayout = new QVBoxLayout(previewHost);
    previewLayout->setContentsMargins(8, 8, 8, 8);
    m_previews = new PreviewView(m_changelog, previewHost);
    previewLayout->addWidget(m_previews);
    previewHost->setMinimumWidth(320);
    detail->addWidget(previewHost);
    detail->setStretchFactor(0, 2);
    detail->setStretchFactor(1, 1);
    split->addWidget(detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 1200});

    m_selectionWatch = new ModelWatch([this]() { selectionTrashCheck(); }, this);

    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_syncing && current.isValid())
            setSelection(m_model->releaseAt(current.row()));
    });
    // A click on the empty part of the list would clear the mark while the
    // editor still shows the release: keep the row marked.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() {
        if (!m_syncing && m_selection && !m_list->selectionModel()->hasSelection())
            QMetaObject::invokeMethod(this, &ChangesManagerView::syncListSelection, Qt::QueuedConnection);
    });
    connect(m_model, &ReleaseListModel::relisted, this, [this]() {
        selectionTrashCheck();
        syncListSelection();
        syncTrashButtons();
    });
    if (trash)
        connect(trash, &TrashShowState::trashShowChanged, this, [this]() { selectionTrashCheck(); });
    connect(m_changelog.get(), &Changelog::viewStateChanged, this, &ChangesManagerView::answerAddReleaseRequest);
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &ChangesManagerView::applyColors);

    buildToolBar();

    if (m_context.outOfView) {
        // Built ahead while another panel is shown: the list and the editor
        // of the release it will select are made now; sharing it and the
        // rest of coming into view wait for the first show.
        takeRememberedSelection();
        m_putAway = true;
    } else {
        selectOnAppear();
    }
    syncTrashButtons();
    applyColors();
}

ChangesManagerView::~ChangesManagerView()
{
    if (m_context.window)
        m_context.window->removeEventFilter(this);
}

void ChangesManagerView::takeRememberedSelection()
{
    const ReleasePtr initial =
        ReleaseListing::initialSelection(*m_changelog, UserDefaults::standard().lastReleaseSelectionForAppear());
    if (!initial || initial != m_selection) {
        m_selection = initial;
        m_selectionWatch->clear();
        if (initial)
            m_selectionWatch->watch(initial->objectWillChange);
        showEditor();
    }
    if (initial)
        syncListSelection();
}

void ChangesManagerView::selectOnAppear()
{
    // The selection when the list comes into view.
    takeRememberedSelection();
    if (!m_selection)
        Logger::global().debug(QStringLiteral("onAppear first selection == nil"));
    else if (m_context.shared)
        m_context.shared->releaseState.setSelectedRelease(m_selection);
    // A request of the "Add Release" command made before the panel came up.
    QTimer::singleShot(0, this, &ChangesManagerView::answerAddReleaseRequest);
}

void ChangesManagerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again after it was put away (the window keeps this panel).
    if (!event->spontaneous() && std::exchange(m_putAway, false))
        selectOnAppear();
}

void ChangesManagerView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_putAway = true;
}

bool ChangesManagerView::focusNextPrevChild(bool next)
{
    FocusOrder::followReading(this);
    return QWidget::focusNextPrevChild(next);
}

ReleaseEditorView *ChangesManagerView::editor() const { return m_editor; }

AddReleaseView *ChangesManagerView::addReleaseSheet() const { return m_sheet; }

void ChangesManagerView::setSelection(const ReleasePtr &release)
{
    if (release == m_selection)
        return;
    m_selection = release;
    m_selectionWatch->clear();
    if (release)
        m_selectionWatch->watch(release->objectWillChange);
    showEditor();
    syncListSelection();
    if (!release)
        return;
    ReleaseState *state = m_context.shared ? &m_context.shared->releaseState : nullptr;
    if (!state)
        return;
    const ReleasePtr shared = state->selectedRelease();
    Logger::global().debug(QStringLiteral("ChangesManagerView currentSelectedRelease.selectedRelease == currentSelection %1 ==  %2")
                               .arg(describe(shared), describe(release)));
    if (shared == release) {
        Logger::global().debug(QStringLiteral("selection == nil"));
        return;
    }
    // Also when nothing was shared before: otherwise the menus would never
    // see a selected release.
    state->setSelectedRelease(release);
    Logger::global().debug(QStringLiteral("ChangesManagerView currentSelectedRelease.selectedRelease = currentSelection"));
    UserDefaults::standard().setLastReleaseSelectionForAppear(release->id().toString(QUuid::WithoutBraces).toUpper());
    Logger::global().debug(QStringLiteral("ChangesManagerView onChange ready"));
}

void ChangesManagerView::showEditor()
{
    auto *host = static_cast<OutlineHost *>(m_editorHost);
    if (m_editor && m_selection) {
        // The editor shows the newly selected release with the widgets it
        // has; what was being typed in it is already in the previous release.
        if (QWidget *focus = window()->focusWidget(); focus && m_editor->isAncestorOf(focus))
            m_list->setFocus(Qt::OtherFocusReason);
        m_editor->setRelease(m_selection);
        host->setOutlined(m_selection->trash());
        m_detail->setCurrentIndex(1);
        return;
    }
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    if (!m_selection) {
        m_detail->setCurrentIndex(0);
        host->setOutlined(false);
        return;
    }
    m_editor = new ReleaseEditorView(m_context, m_selection, m_editorHost);
    m_editorHost->layout()->addWidget(m_editor);
    // Made after the previews, the editor still comes between them and the
    // release list for Tab.
    FocusOrder::followReading(this);
    host->setOutlined(m_selection->trash());
    m_detail->setCurrentIndex(1);
}

void ChangesManagerView::selectionTrashCheck()
{
    if (!m_selection) {
        Logger::global().debug(QStringLiteral("ChangesManagerView .onChange(of: selection?.trash) selection == nil"));
        return;
    }
    static_cast<OutlineHost *>(m_editorHost)->setOutlined(m_selection->trash());
    const bool trashShow = m_model->trashShow();
    ReleasePtr next = ReleaseListing::selectionAfterTrash(*m_changelog, m_selection, trashShow);
    // A release deleted for good is no longer edited either.
    if (next && !m_changelog->releases().contains(next))
        next = ReleaseListing::selectionAfterTrash(*m_changelog, next, false);
    if (next && !m_changelog->releases().contains(next)) {
        next = nullptr;
        for (const ReleasePtr &release : m_changelog->releases()) {
            if (release->unreleased() && (trashShow || !release->trash())) {
                next = release;
                break;
            }
        }
    }
    if (next != m_selection) {
        setSelection(next);
        emit m_changelog->viewStateChanged();
    }
}

void ChangesManagerView::syncListSelection()
{
    m_syncing = true;
    const int row = m_selection ? m_model->rowOf(m_selection) : -1;
    if (row >= 0) {
        const QModelIndex index = m_model->index(row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    } else {
        m_list->selectionModel()->clearSelection();
        m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_syncing = false;
}

void ChangesManagerView::syncTrashButtons()
{
    // Only releases in the trash have row widgets (their two buttons).
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const ReleasePtr release = m_model->releaseAt(row);
        const QModelIndex index = m_model->index(row);
        QWidget *existing = m_list->indexWidget(index);
        if (release->trash() && !existing)
            m_list->setIndexWidget(index, new ReleaseTrashButtons(m_changelog, release, m_list));
        else if (!release->trash() && existing)
            m_list->setIndexWidget(index, nullptr);
    }
}

void ChangesManagerView::answerAddReleaseRequest()
{
    if (!m_changelog->showAddReleasePanel())
        return;
    m_changelog->setShowAddReleasePanel(false);
    openAddRelease();
}

void ChangesManagerView::openAddRelease()
{
    if (m_sheet)
        return;
    QWidget *parent = m_context.window ? static_cast<QWidget *>(m_context.window) : window();
    // The sheet belongs to the window and acts on the document, so a panel
    // switch while it is open does not lose the choice.
    m_sheet = AddReleaseView::present(parent, m_changelog, [changelog = m_changelog](NextVersion type, VersionPtr version) {
        if (type == NextVersion::Cancelled || !version) {
            std::fputs("next release cancelled\n", stdout);
            std::fflush(stdout);
            return;
        }
        ReleaseEdits::addRelease(*changelog, *version);
    });
}

void ChangesManagerView::buildToolBar()
{
    QToolBar *toolBar = m_context.toolBar;
    if (!toolBar)
        return;
    addToolBarTitle(toolBar, tr("Releases"), QStringLiteral("TQ_Label"));
    auto addButton = [this, toolBar](const QString &label, const QString &symbol, const QString &help) {
        QAction *action = toolBar->addAction(label);
        action->setToolTip(help);
        action->setProperty("tqSymbol", symbol);
        m_toolBarActions.append(action);
        return action;
    };
    QAction *add = addButton(tr("Add"), QStringLiteral("plus"),
                             tr("Add New Release '%1'").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R))));
    add->setObjectName(QStringLiteral("toolBarAddRelease"));
    connect(add, &QAction::triggered, this, &ChangesManagerView::openAddRelease);
    addToolBarSpacer(toolBar);
    const PanelButtonHelp help{
        tr("Show Releases  %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_1))),
        tr("Show Publisher  %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_2))),
        tr("Show Templates  %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_3))),
        tr("Show Configuration  %1").arg(shortcutText(QKeySequence(Qt::CTRL | Qt::Key_4)))};
    for (QAction *action : addPanelSwitchButtons(toolBar, Panel::Changes, help, this, [this](Panel panel) {
             if (m_context.window)
                 m_context.window->switchPanel(panel, PanelMemory::Remember);
         }))
        m_toolBarActions.append(action);
    for (const QPointer<QAction> &action : std::as_const(m_toolBarActions)) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

void ChangesManagerView::applyColors()
{
    m_logo->setPixmap(ImageAssets::pixmap(QStringLiteral("logo"), QSize(96, 96), devicePixelRatioF()));
    for (const QPointer<QAction> &action : std::as_const(m_toolBarActions)) {
        if (!action)
            continue;
        const bool isAdd = action->objectName() == QLatin1String("toolBarAddRelease");
        const QColor color = isAdd ? ColorRegistry::color(QStringLiteral("TQ_Label")) : palette().color(QPalette::ButtonText);
        action->setIcon(SymbolIcon::icon(action->property("tqSymbol").toString(), color));
    }
    m_list->viewport()->update();
}

} // namespace tq
