#include "CommitSelector.h"

#include "CommitRowView.h"
#include "ImportAnimation.h"
#include "LazyRowList.h"

#include "git/CommitSelection.h"
#include "git/GitCommit.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "platform/Logger.h"
#include "publish/DialogFileChooser.h"
#include "releases/ChangeListRowView.h"
#include "shell/ToolBarTitle.h"
#include "shell/TrashShowState.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/FocusOrder.h"
#include "style/Fonts.h"
#include "style/SymbolIcon.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tq {

namespace {

ChooserRequest repositoryRequest(const Changelog &changelog)
{
    ChooserRequest request;
    request.title = QCoreApplication::translate("CommitSelector", "The Repository Folder");
    request.prompt = QCoreApplication::translate("CommitSelector", "Select");
    request.message = QCoreApplication::translate("CommitSelector", "Select the folder with your repository");
    request.startFolder = changelog.config()->gitPath().value_or(QString());
    return request;
}

} // namespace

bool chooseRepositoryFolder(FileChooser &chooser, Changelog &changelog)
{
    const std::optional<QUrl> folder = chooser.chooseFolder(repositoryRequest(changelog));
    if (!folder || !folder->isLocalFile())
        return false;
    changelog.config()->setGitPath(folder->toLocalFile());
    changelog.loadCommits();
    return changelog.config()->gitPath().has_value();
}

CommitSelector::CommitSelector(const CommitSelectorServices &services, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("commitSelector"));
    if (!m_services.chooser) {
        m_ownChooser = std::make_unique<DialogFileChooser>(this);
        m_services.chooser = m_ownChooser.get();
    }

    // The release's changes are few; each gets the release editor's row.
    m_changeScroll = new QScrollArea(this);
    m_changeScroll->setObjectName(QStringLiteral("selectorChanges"));
    m_changeScroll->setAccessibleName(tr("Changes"));
    m_changeScroll->setWidgetResizable(true);
    m_changeScroll->setFrameShape(QFrame::NoFrame);
    m_changeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *changes = new QWidget(m_changeScroll);
    m_changeLayout = new QVBoxLayout(changes);
    m_changeLayout->setContentsMargins(0, 0, 0, 0);
    m_changeLayout->setSpacing(0);
    m_changeLayout->addStretch(1);
    m_changeScroll->setWidget(changes);
    m_commitList = new LazyRowList(
        CommitRowView::kHeight,
        [this](QWidget *viewport) -> QWidget * {
            auto *row = new CommitRowView(viewport);
            connect(row, &CommitRowView::importRequested, this, &CommitSelector::importCommit);
            return row;
        },
        [this](QWidget *row, int index) { static_cast<CommitRowView *>(row)->setCommit(m_commits.value(index)); },
        this);
    m_commitList->setObjectName(QStringLiteral("selectorCommits"));
    m_commitList->setAccessibleName(tr("Commits"));

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(buildPane(tr("Changes"), m_changeScroll));
    split->addWidget(buildPane(tr("Commits"), m_commitList));
    // The two panes share the width equally.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setMinimumHeight(200);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(split);

    buildToolBar();

    Changelog *changelog = m_services.changelog.get();
    connect(changelog, &Changelog::contentChanged, this, &CommitSelector::refresh);
    connect(changelog, &Changelog::viewStateChanged, this, &CommitSelector::refresh);
    if (m_services.trash)
        connect(m_services.trash, &TrashShowState::trashShowChanged, this, &CommitSelector::refresh);
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &CommitSelector::applyColors);
    refresh();
    applyColors();
}

CommitSelector::~CommitSelector() = default;

bool CommitSelector::focusNextPrevChild(bool next)
{
    followReading();
    return QWidget::focusNextPrevChild(next);
}

QList<QWidget *> CommitSelector::toolBarButtons() const
{
    QList<QWidget *> buttons;
    if (!m_services.toolBar)
        return buttons;
    for (QAction *action : {m_repositoryAction.data(), m_closeAction.data()}) {
        if (QWidget *button = action ? m_services.toolBar->widgetForAction(action) : nullptr)
            buttons.append(button);
    }
    return buttons;
}

void CommitSelector::followReading()
{
    // The toolbar is read first: its buttons lead the panel's Tab round when
    // they share its window.
    QList<QWidget *> parts = toolBarButtons();
    if (!parts.isEmpty() && parts.constFirst()->window() == window()) {
        parts.append(this);
        FocusOrder::arrange(parts);
    }
    FocusOrder::followReading(this);
}

void CommitSelector::showEvent(QShowEvent *event)
{
    // Put into its window now: the window gives the keyboard to the first
    // control in its Tab order, which is to be the first one read.
    followReading();
    QWidget::showEvent(event);
}

void CommitSelector::keyPressEvent(QKeyEvent *event)
{
    // Escape reaches the panel only when no control in it used the key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeSelector();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CommitSelector::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && key->key() == Qt::Key_Escape) {
        closeSelector();
        return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        followReading();
    return QWidget::eventFilter(watched, event);
}

QWidget *CommitSelector::buildPane(const QString &title, QWidget *list)
{
    auto *pane = new QWidget(this);
    pane->setMinimumWidth(480);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *label = new QLabel(title, pane);
    label->setFont(Fonts::font(Fonts::kTitle, 20));
    m_titles.append(label);
    layout->addWidget(label);
    layout->addWidget(list, 1);
    return pane;
}

void CommitSelector::buildToolBar()
{
    QToolBar *toolBar = m_services.toolBar;
    if (!toolBar)
        return;
    auto *gap = new QWidget(toolBar);
    gap->setFixedWidth(40);
    toolBar->addWidget(gap);
    m_path = new QLabel(toolBar);
    m_path->setObjectName(QStringLiteral("reflogPath"));
    m_path->setTextFormat(Qt::PlainText);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    toolBar->addWidget(m_path);

    m_repositoryAction = toolBar->addAction(tr("Repository"));
    m_repositoryAction->setObjectName(QStringLiteral("chooseRepository"));
    m_repositoryAction->setToolTip(tr("Choose the repository folder."));
    m_repositoryAction->setProperty("tqSymbol", QStringLiteral("folder.fill"));
    connect(m_repositoryAction, &QAction::triggered, this, &CommitSelector::chooseRepository);

    addToolBarTitle(toolBar, tr("Commit Selector"), QStringLiteral("TQ_Label"));

    m_closeAction = toolBar->addAction(tr("Close"));
    m_closeAction->setObjectName(QStringLiteral("closeSelector"));
    m_closeAction->setToolTip(tr("Close the Selector."));
    m_closeAction->setProperty("tqSymbol", QStringLiteral("xmark.circle"));
    connect(m_closeAction, &QAction::triggered, this, &CommitSelector::closeSelector);

    for (QAction *action : {m_repositoryAction.data(), m_closeAction.data()}) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action))) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAccessibleName(action->text());
            // A toolbar gives its buttons no focus; the panel's two are the
            // keyboard's only way to these commands.
            button->setFocusPolicy(Qt::TabFocus);
            button->installEventFilter(this);
        }
    }
}

QString CommitSelector::pathText() const { return CommitSelection::reflogPathText(m_services.changelog->config()->gitPath()); }

void CommitSelector::refresh()
{
    const Changelog &changelog = *m_services.changelog;
    const bool trashShown = m_services.trash && m_services.trash->trashShow();
    // Rows are bound again even for the same entries: texts, types and
    // category links may have changed.
    m_changes = CommitSelection::shownChanges(changelog.currentRelease(), trashShown);
    syncChangeRows();
    m_commits = changelog.commitList();
    m_commitList->setCount(int(m_commits.size()));
    if (m_path) {
        // Reading the folder may resolve the stored bookmark; do it once.
        const QString text = pathText();
        m_path->setText(text);
        m_path->setAccessibleName(text);
    }
}

void CommitSelector::syncChangeRows()
{
    // Rows follow their changes themselves; only the set and order change here.
    QHash<const Change *, ChangeListRowView *> existing;
    for (ChangeListRowView *row : std::as_const(m_changeRows))
        existing.insert(row->change().get(), row);
    QList<ChangeListRowView *> rows;
    for (const ChangePtr &change : std::as_const(m_changes)) {
        ChangeListRowView *row = existing.take(change.get());
        if (!row) {
            row = new ChangeListRowView(m_services.changelog, change, m_services.changelog->currentRelease(),
                                        m_services.trash, m_changeScroll->widget());
            row->setContentsMargins(4, 4, 4, 4);
        }
        rows.append(row);
    }
    for (ChangeListRowView *row : std::as_const(existing)) {
        m_changeLayout->removeWidget(row);
        row->hide();
        // A row may be in the middle of its own action.
        row->deleteLater();
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (m_changeLayout->indexOf(rows[i]) != i) {
            m_changeLayout->removeWidget(rows[i]);
            m_changeLayout->insertWidget(i, rows[i]);
        }
        rows[i]->show();
    }
    m_changeRows = rows;
}

void CommitSelector::importCommit(const GitCommitPtr &commit)
{
    if (!commit)
        return;
    Changelog &changelog = *m_services.changelog;
    // The commit's row leaves with a fading picture; the list moves on now.
    if (const qsizetype index = m_commits.indexOf(commit); index >= 0)
        ImportAnimation::fadeOutPicture(m_commitList->rowWidget(int(index)));
    changelog.importCommit(commit);
    Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    emit changelog.contentChanged();
    if (const ReleasePtr release = changelog.currentRelease(); release && !release->changes().isEmpty()) {
        for (ChangeListRowView *row : std::as_const(m_changeRows)) {
            if (row->change() == release->changes().last())
                ImportAnimation::reveal(row);
        }
    }
    // Bring the new change into view: first with the trash hidden, last with
    // it shown.
    if (!m_changeRows.isEmpty()) {
        ChangeListRowView *row = m_services.trash && m_services.trash->trashShow() ? m_changeRows.last() : m_changeRows.first();
        QTimer::singleShot(0, this, [this, row = QPointer<ChangeListRowView>(row)]() {
            if (row)
                m_changeScroll->ensureWidgetVisible(row, 0, 0);
        });
    }
}

void CommitSelector::chooseRepository()
{
    Changelog &changelog = *m_services.changelog;
    if (!chooseRepositoryFolder(*m_services.chooser, changelog))
        return;
    emit changelog.contentChanged();
}

void CommitSelector::closeSelector()
{
    if (m_services.switchPanel)
        m_services.switchPanel(Panel::Changes);
}

void CommitSelector::applyColors()
{
    const QColor label = ColorRegistry::color(QStringLiteral("TQ_Label"));
    for (QLabel *title : std::as_const(m_titles))
        title->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(label.name()));
    const QColor buttonText = palette().color(QPalette::ButtonText);
    for (QAction *action : {m_repositoryAction.data(), m_closeAction.data()}) {
        if (action)
            action->setIcon(SymbolIcon::icon(action->property("tqSymbol").toString(), buttonText));
    }
}

} // namespace tq
