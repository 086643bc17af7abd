#include "TemplateManagerView.h"

#include "TemplateEditorView.h"
#include "TemplateListRowView.h"
#include "TemplateTitleEditor.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Template.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"
#include "previews/PreviewLanguageChooser.h"
#include "shell/TemplateState.h"
#include "shell/PanelSwitchButtons.h"
#include "shell/ToolBarTitle.h"
#include "shell/TrashShowState.h"
#include "style/Appearance.h"
#include "style/Divider.h"
#include "style/ColorRegistry.h"
#include "style/SymbolIcon.h"
#include "templates/TemplateEditSession.h"
#include "templates/TemplateRules.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

namespace {

// The editor's frame: a dashed outline in "KL_RedOrange" while the template
// shown is in the trash.
class EditorFrame : public QWidget
{
public:
    using QWidget::QWidget;
    void setTrashed(bool trashed)
    {
        if (trashed != m_trashed) {
            m_trashed = trashed;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (!m_trashed)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(ColorRegistry::color(QStringLiteral("KL_RedOrange")), 2, Qt::CustomDashLine, Qt::RoundCap);
        pen.setDashPattern({1, 2});
        painter.setPen(pen);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }

private:
    bool m_trashed = false;
};

QString shortcutText(int key) { return QKeySequence(Qt::CTRL | key).toString(QKeySequence::NativeText); }

} // namespace

const QList<TemplateManagerView::AddItem> &TemplateManagerView::addItems()
{
    static const QString grouped = QStringLiteral("grouped");
    static const QList<AddItem> items = {
        {QT_TR_NOOP("Custom Text"), Template::kText, std::nullopt},
        {QT_TR_NOOP("Custom Text (grouped)"), Template::kText, grouped},
        {QT_TR_NOOP("Custom Markdown"), Template::kMarkdown, std::nullopt},
        {QT_TR_NOOP("Custom Markdown (grouped)"), Template::kMarkdown, grouped},
        {QT_TR_NOOP("Custom HTML"), Template::kHTML, std::nullopt},
        {QT_TR_NOOP("Custom HTML (grouped)"), Template::kHTML, grouped},
        {QT_TR_NOOP("Custom Rich Text"), Template::kRichText, std::nullopt},
        {QT_TR_NOOP("Custom Rich Text (grouped)"), Template::kRichText, grouped},
    };
    return items;
}

TemplateManagerView::TemplateManagerView(const TemplatePanelServices &services, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("templatesPanel"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(buildSidebar());
    split->addWidget(buildDetail());
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({260, 1000});
    layout->addWidget(split);
    buildToolBar();

    Changelog *changelog = m_services.changelog.get();
    connect(changelog, &Changelog::contentChanged, this, &TemplateManagerView::syncList);
    connect(changelog, &Changelog::viewStateChanged, this, &TemplateManagerView::syncList);
    if (m_services.trashShowState)
        connect(m_services.trashShowState, &TrashShowState::trashShowChanged, this, &TemplateManagerView::syncList);
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &TemplateManagerView::updateColors);

    syncList();
    showSelection();
    // The template shown when the panel comes up.
    const std::shared_ptr<Template> chosen = TemplateRules::selectionOnAppear(
        *changelog, m_selection, UserDefaults::standard().lastTemplateSelection());
    if (chosen && chosen->idText() != UserDefaults::standard().lastTemplateSelection()) {
        Logger::templateView().info(QStringLiteral("onAppear selection %1").arg(chosen->title()));
    }
    select(chosen);
    updateColors();
}

TemplateManagerView::~TemplateManagerView() { flushEdits(); }

void TemplateManagerView::flushEdits()
{
    if (m_editor)
        m_editor->flush();
    TemplateEditSession::of(*m_services.changelog)->flush();
}

QWidget *TemplateManagerView::buildSidebar()
{
    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(QStringLiteral("templatesSidebar"));
    m_sidebar->setMinimumWidth(240);
    auto *column = new QVBoxLayout(m_sidebar);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);

    auto *heading = new QLabel(tr("Templates"), m_sidebar);
    heading->setContentsMargins(10, 8, 8, 4);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);

    m_list = new QListWidget(m_sidebar);
    m_list->setObjectName(QStringLiteral("templateList"));
    m_list->setAccessibleName(tr("Templates"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    column->addWidget(m_list, 1);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_syncing || row < 0 || row >= m_listed.size())
            return;
        select(m_listed.at(row));
    });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const int row = m_list->indexAt(position).row();
        if (row < 0 || row >= m_listed.size())
            return;
        QMenu *menu = contextMenuFor(m_listed.at(row));
        menu->popup(m_list->viewport()->mapToGlobal(position));
    });

    column->addWidget(makeDivider(m_sidebar));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 0);
    m_add = new QToolButton(m_sidebar);
    m_add->setObjectName(QStringLiteral("addTemplateMenu"));
    m_add->setAutoRaise(true);
    m_add->setFixedWidth(40);
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setToolTip(tr("Add a template"));
    m_add->setAccessibleName(tr("Add a template"));
    auto *menu = new QMenu(m_add);
    for (const AddItem &item : addItems()) {
        QAction *action = menu->addAction(tr(item.label));
        connect(action, &QAction::triggered, this, [this, kind = item.kind, variant = item.variant]() {
            // The new template joins the list; the selection stays.
            TemplateEditSession::of(*m_services.changelog)->createTemplate(kind, variant);
        });
    }
    m_add->setMenu(menu);
    bar->addWidget(m_add);
    bar->addStretch(1);
    m_trash = new QToolButton(m_sidebar);
    m_trash->setObjectName(QStringLiteral("trashTemplateButton"));
    m_trash->setAutoRaise(true);
    m_trash->setToolTip(tr("Move the selected template to the trash.  Press '%1' to show items in trash. Press '%2' to hide.")
                            .arg(QKeySequence(Qt::ALT | Qt::Key_Z).toString(QKeySequence::NativeText),
                                 QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Z).toString(QKeySequence::NativeText)));
    m_trash->setAccessibleName(tr("Move the selected template to the trash"));
    connect(m_trash, &QToolButton::clicked, this, [this]() { moveToTrash(m_selection); });
    bar->addWidget(m_trash);
    column->addLayout(bar);
    return m_sidebar;
}

QWidget *TemplateManagerView::buildDetail()
{
    auto *detail = new QWidget(this);
    detail->setMinimumWidth(640);
    auto *column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(detail);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(8, 8, 8, 8);
    m_titleEditor = new TemplateTitleEditor(m_services.changelog, m_header);
    header->addWidget(m_titleEditor, 1);
    m_chooser = new PreviewLanguageChooser(m_services.changelog, m_header);
    header->addWidget(m_chooser);
    column->addWidget(m_header);

    auto *frame = new EditorFrame(detail);
    m_editorFrame = frame;
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(3, 3, 3, 3);
    m_empty = new QLabel(tr("No template selected.\nAdd one with the + menu under the list."), frame);
    m_empty->setObjectName(QStringLiteral("templatesEmptyState"));
    m_empty->setAlignment(Qt::AlignCenter);
    frameLayout->addWidget(m_empty);
    column->addWidget(frame, 1);
    return detail;
}

void TemplateManagerView::buildToolBar()
{
    QToolBar *toolBar = m_services.toolBar;
    if (!toolBar)
        return;
    addToolBarTitle(toolBar, tr("Templates"), QStringLiteral("TQ_Label"));
    const PanelButtonHelp help{tr("Show Releases  %1").arg(shortcutText(Qt::Key_1)),
                               tr("Show Publisher  %1").arg(shortcutText(Qt::Key_2)),
                               tr("Show Templates  %1").arg(shortcutText(Qt::Key_3)),
                               tr("Show Configuration  %1").arg(shortcutText(Qt::Key_4))};
    for (QAction *action : addPanelSwitchButtons(toolBar, Panel::Templates, help, this, [this](Panel panel) {
             if (m_services.switchPanel)
                 m_services.switchPanel(panel, PanelMemory::Remember);
         }))
        m_toolBarActions.append(action);
}

void TemplateManagerView::syncList()
{
    if (m_syncing)
        return;
    const Changelog &changelog = *m_services.changelog;
    const bool trashShow = m_services.trashShowState && m_services.trashShowState->trashShow();
    const QList<std::shared_ptr<Template>> listed = TemplateRules::listedTemplates(changelog, trashShow);
    m_syncing = true;
    if (listed != m_listed) {
        m_listed = listed;
        m_list->clear();
        for (const std::shared_ptr<Template> &templ : m_listed) {
            auto *item = new QListWidgetItem(m_list);
            auto *row = new TemplateListRowView(templ, m_list);
            connect(row, &TemplateListRowView::deleteRequested, this, [this, templ]() { deleteForGood(templ); });
            connect(row, &TemplateListRowView::undoRequested, this, [this, templ]() { restore(templ); });
            item->setSizeHint(row->sizeHint());
            m_list->setItemWidget(item, row);
        }
    }
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<TemplateListRowView *>(m_list->itemWidget(m_list->item(i)))) {
            row->refresh();
            row->setDeleteEnabled(TemplateRules::canDelete(changelog, *row->rowTemplate()));
            m_list->item(i)->setSizeHint(row->sizeHint());
            // The list announces its rows by this text; the row widget only
            // draws them.
            m_list->item(i)->setData(Qt::AccessibleTextRole, row->accessibleName());
        }
    }
    m_list->setCurrentRow(int(m_listed.indexOf(m_selection)));
    m_syncing = false;
    markSelectedRow();
    applySelectionRules();
    updateControls();
}

void TemplateManagerView::applySelectionRules()
{
    const bool trashShow = m_services.trashShowState && m_services.trashShowState->trashShow();
    if (const std::shared_ptr<Template> next =
            TemplateRules::selectionAfterTrash(*m_services.changelog, m_selection, trashShow)) {
        Logger::templateView().debug(QStringLiteral("selection.title %1").arg(next->title()));
        select(next);
    }
    if (m_editorFrame)
        static_cast<EditorFrame *>(m_editorFrame)->setTrashed(m_selection && m_selection->trash());
}

void TemplateManagerView::select(const std::shared_ptr<Template> &templ)
{
    if (templ == m_selection && (m_editor || !templ))
        return;
    if (m_editor)
        m_editor->flush();
    m_selection = templ;
    showSelection();
    m_syncing = true;
    m_list->setCurrentRow(int(m_listed.indexOf(m_selection)));
    m_syncing = false;
    markSelectedRow();
    updateControls();
    if (!templ)
        return;

    TemplateState *state = m_services.templateState;
    if (state && state->selectedTemplate() == templ)
        return;
    if (state)
        state->setSelectedTemplate(templ);
    UserDefaults::standard().setLastTemplateSelection(templ->idText());
    RichTextContext context;
    context.text = templ->contentRTFD();
    context.textTemplate = templ;
    context.lang = QStringLiteral("default");
    m_services.changelog->setCurrentRichTextContext(context); // tells the windows
    Logger::templateView().info(
        QStringLiteral("TemplateManagerView onChange selection %1 ID %2").arg(templ->title(), templ->idText()));
}

void TemplateManagerView::showSelection()
{
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    m_titleEditor->setTemplate(m_selection);
    m_header->setVisible(bool(m_selection));
    m_empty->setVisible(!m_selection);
    if (m_selection) {
        m_editor = new TemplateEditorView(m_services, m_selection, m_editorFrame);
        m_editorFrame->layout()->addWidget(m_editor);
    }
    static_cast<EditorFrame *>(m_editorFrame)->setTrashed(m_selection && m_selection->trash());
}

void TemplateManagerView::markSelectedRow()
{
    for (TemplateListRowView *row : rows())
        row->setSelected(row->rowTemplate() == m_selection);
}

void TemplateManagerView::updateControls()
{
    m_trash->setEnabled(m_selection && !m_selection->trash()
                        && TemplateRules::canMoveToTrash(*m_services.changelog, *m_selection));
}

QList<TemplateListRowView *> TemplateManagerView::rows() const
{
    QList<TemplateListRowView *> result;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<TemplateListRowView *>(m_list->itemWidget(m_list->item(i))))
            result.append(row);
    }
    return result;
}

TemplateListRowView *TemplateManagerView::rowFor(const std::shared_ptr<Template> &templ) const
{
    for (TemplateListRowView *row : rows()) {
        if (row->rowTemplate() == templ)
            return row;
    }
    return nullptr;
}

QMenu *TemplateManagerView::contextMenuFor(const std::shared_ptr<Template> &templ)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *trash = menu->addAction(tr("Move the template to the trash"));
    trash->setEnabled(!templ->trash() && TemplateRules::canMoveToTrash(*m_services.changelog, *templ));
    connect(trash, &QAction::triggered, this, [this, templ]() { moveToTrash(templ); });
    if (templ->trash()) {
        QAction *undo = menu->addAction(tr("Undo"));
        connect(undo, &QAction::triggered, this, [this, templ]() { restore(templ); });
        QAction *remove = menu->addAction(tr("Delete"));
        remove->setEnabled(TemplateRules::canDelete(*m_services.changelog, *templ));
        connect(remove, &QAction::triggered, this, [this, templ]() { deleteForGood(templ); });
    }
    return menu;
}

void TemplateManagerView::moveToTrash(const std::shared_ptr<Template> &templ)
{
    if (templ && templ == m_selection && m_editor)
        m_editor->flush();
    TemplateEditSession::of(*m_services.changelog)->setTrash(templ, true);
}

void TemplateManagerView::restore(const std::shared_ptr<Template> &templ)
{
    TemplateEditSession::of(*m_services.changelog)->setTrash(templ, false);
}

void TemplateManagerView::deleteForGood(const std::shared_ptr<Template> &templ)
{
    if (!templ)
        return;
    const QList<std::shared_ptr<Template>> before = m_listed;
    const bool wasSelected = templ == m_selection;
    if (wasSelected && m_editor)
        m_editor->flush();
    if (!TemplateEditSession::of(*m_services.changelog)->deleteTemplate(templ))
        return;
    if (wasSelected)
        select(TemplateRules::selectionAfterDeletion(before, templ));
}

void TemplateManagerView::toggleSidebar() { m_sidebar->setVisible(!m_sidebar->isVisible()); }

void TemplateManagerView::updateColors()
{
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    m_add->setIcon(SymbolIcon::icon(QStringLiteral("plus"), ink));
    m_trash->setIcon(SymbolIcon::icon(QStringLiteral("trash"), ink));
    for (const QPointer<QAction> &action : std::as_const(m_toolBarActions)) {
        if (action)
            action->setIcon(SymbolIcon::icon(action->property("tqSymbol").toString(), ink));
    }
    m_editorFrame->update();
}

} // namespace tq
