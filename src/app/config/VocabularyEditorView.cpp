#include "VocabularyEditorView.h"

#include "VocabularyRowView.h"

#include "config/Vocabulary.h"
#include "model/Category.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Tag.h"
#include "platform/Logger.h"
#include "style/ColorRegistry.h"
#include "style/FocusOrder.h"
#include "style/Fonts.h"
#include "style/SymbolIcon.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

VocabularyEditorView::VocabularyEditorView(VocabularyItem::Kind kind, std::shared_ptr<Changelog> changelog,
                                           TrashShowState *trash, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_changelog(std::move(changelog)), m_trash(trash)
{
    const bool isTag = kind == VocabularyItem::Kind::Tag;
    setObjectName(isTag ? QStringLiteral("tagEditor") : QStringLiteral("categoryEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 8, 0, 8);
    m_title = new QLabel(isTag ? tr("Tags") : tr("Categories"), this);
    m_title->setFont(Fonts::font(Fonts::kTitle, 22));
    m_add = new QToolButton(this);
    m_add->setObjectName(isTag ? QStringLiteral("addTag") : QStringLiteral("addCategory"));
    m_add->setText(tr("Add"));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setAutoRaise(true);
    m_add->setToolTip(isTag ? tr("Add New Tag") : tr("Add New Category"));
    m_add->setAccessibleName(isTag ? tr("Add Tag") : tr("Add Category"));
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_add);
    column->addLayout(header);
    connect(m_add, &QToolButton::clicked, this, &VocabularyEditorView::addEntry);

    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addLayout(m_rowsLayout);

    connect(m_changelog.get(), &Changelog::contentChanged, this, &VocabularyEditorView::sync);
    connect(m_changelog.get(), &Changelog::viewStateChanged, this, &VocabularyEditorView::sync);
    m_lastCount = storedCount();
    updateColors();
    sync();
}

QList<VocabularyRowView *> VocabularyEditorView::rows() const { return m_rows; }

qsizetype VocabularyEditorView::storedCount() const
{
    const ConfigPtr config = m_changelog->config();
    return m_kind == VocabularyItem::Kind::Tag ? config->tagList().size() : config->categoryList().size();
}

VocabularyItem VocabularyEditorView::lastStored() const
{
    const ConfigPtr config = m_changelog->config();
    if (m_kind == VocabularyItem::Kind::Tag)
        return VocabularyItem(config->tagList().isEmpty() ? TagPtr() : config->tagList().last());
    return VocabularyItem(config->categoryList().isEmpty() ? CategoryPtr() : config->categoryList().last());
}

QList<VocabularyItem> VocabularyEditorView::sortedItems() const
{
    QList<VocabularyItem> items;
    const ConfigPtr config = m_changelog->config();
    if (m_kind == VocabularyItem::Kind::Tag) {
        for (const TagPtr &tag : Vocabulary::sortedByTitle(config->tagList()))
            items.append(VocabularyItem(tag));
    } else {
        for (const CategoryPtr &category : Vocabulary::sortedByTitle(config->categoryList()))
            items.append(VocabularyItem(category));
    }
    return items;
}

void VocabularyEditorView::addEntry()
{
    const ConfigPtr config = m_changelog->config();
    if (m_kind == VocabularyItem::Kind::Tag) {
        Vocabulary::addTag(*config);
    } else {
        Vocabulary::addCategory(*config);
        Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    }
    emit m_changelog->contentChanged();
    // The new entry's title is ready to be typed over.
    const VocabularyItem added = lastStored();
    for (VocabularyRowView *row : std::as_const(m_rows)) {
        if (row->item() == added)
            row->startEditing(true);
    }
}

void VocabularyEditorView::sync()
{
    const QList<VocabularyItem> items = sortedItems();
    const bool editing = std::any_of(m_rows.begin(), m_rows.end(), [](VocabularyRowView *row) { return row->isEditing(); });

    QList<VocabularyRowView *> rows;
    QList<VocabularyRowView *> old = m_rows;
    bool placed = false;
    for (const VocabularyItem &item : items) {
        const auto found = std::find_if(old.begin(), old.end(), [&item](VocabularyRowView *row) { return row->item() == item; });
        if (found != old.end()) {
            rows.append(*found);
            old.erase(found);
            continue;
        }
        auto *row = new VocabularyRowView(m_changelog, item, m_trash, this);
        connect(row, &VocabularyRowView::editingFinished, this, &VocabularyEditorView::sync);
        rows.append(row);
        placed = true;
    }
    for (VocabularyRowView *gone : old) {
        gone->hide();
        m_rowsLayout->removeWidget(gone);
        gone->deleteLater();
    }
    if (editing) {
        // Keep the shown order while a title is being typed; new rows go last.
        QList<VocabularyRowView *> kept;
        for (VocabularyRowView *row : std::as_const(m_rows)) {
            if (rows.contains(row))
                kept.append(row);
        }
        for (VocabularyRowView *row : std::as_const(rows)) {
            if (!kept.contains(row))
                kept.append(row);
        }
        rows = kept;
    }
    m_rows = rows;
    for (int i = 0; i < m_rows.size(); ++i) {
        VocabularyRowView *row = m_rows.at(i);
        if (m_rowsLayout->indexOf(row) != i) {
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(i, row);
            placed = true;
        }
        row->show();
        row->refresh();
    }
    // Rows made after the window was up, or moved: Tab goes through them
    // in the order they are shown.
    if (placed)
        FocusOrder::followReading(this);
    const qsizetype count = storedCount();
    if (count != m_lastCount) {
        m_lastCount = count;
        revealLast();
    }
}

void VocabularyEditorView::revealLast()
{
    const VocabularyItem last = lastStored();
    QScrollArea *area = nullptr;
    for (QWidget *up = parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    if (!area || last.isNull())
        return;
    for (VocabularyRowView *row : std::as_const(m_rows)) {
        if (row->item() == last) {
            // After the layout has placed the new row.
            QPointer<QScrollArea> target(area);
            QPointer<VocabularyRowView> shown(row);
            QMetaObject::invokeMethod(
                this,
                [target, shown] {
                    if (target && shown)
                        target->ensureWidgetVisible(shown, 0, 8);
                },
                Qt::QueuedConnection);
        }
    }
}

void VocabularyEditorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateColors();
}

void VocabularyEditorView::updateColors()
{
    const QColor label = ColorRegistry::color(QStringLiteral("TQ_Label"));
    const QString style = QStringLiteral("color: %1;").arg(label.name());
    if (m_title->styleSheet() != style)
        m_title->setStyleSheet(style);
    if (m_add->styleSheet() != style)
        m_add->setStyleSheet(style);
    m_add->setIcon(SymbolIcon::icon(QStringLiteral("plus"), label));
}

} // namespace tq
