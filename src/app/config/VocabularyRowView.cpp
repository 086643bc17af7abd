#include "VocabularyRowView.h"

#include "GrowingTextField.h"
#include "LanguageChooserView.h"
#include "LocalizationView.h"
#include "TranslationListView.h"
#include "TrashedEntryBar.h"
#include "VocabularyTitleLabel.h"

#include "config/Vocabulary.h"
#include "git/GitCommit.h"
#include "model/Changelog.h"
#include "model/Localization.h"
#include "platform/Logger.h"
#include "shell/TrashShowState.h"
#include "style/AccessibleRow.h"
#include "style/ColorRegistry.h"
#include "style/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

namespace {
constexpr int kMinimumHeight = 40;

QString trashKeys()
{
    return QStringLiteral("Press '%1' to show items in trash. Press '%2' to hide.")
        .arg(QKeySequence(Qt::ALT | Qt::Key_Z).toString(QKeySequence::NativeText),
             QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Z).toString(QKeySequence::NativeText));
}
} // namespace

VocabularyRowView::VocabularyRowView(std::shared_ptr<Changelog> changelog, VocabularyItem item, TrashShowState *trash,
                                     QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_item(std::move(item)), m_trashShow(trash)
{
    const bool isTag = m_item.kind() == VocabularyItem::Kind::Tag;
    setObjectName(isTag ? QStringLiteral("tagRow") : QStringLiteral("categoryRow"));
    setToolTip(isTag ? tr("Select a tag") : tr("Select a category"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    column->addLayout(line);

    m_titleLabel = new VocabularyTitleLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("vocabularyTitle"));
    // Named as its field is: the title shown is its text.
    m_titleLabel->setAccessibleName(isTag ? tr("Tag title") : tr("Category title"));
    connect(m_titleLabel, &VocabularyTitleLabel::editRequested, this, [this] { startEditing(); });
    m_titleField = new GrowingTextField(this);
    m_titleField->setObjectName(QStringLiteral("vocabularyTitleField"));
    m_titleField->setPlaceholderText(isTag ? tr("The title of the tag.") : tr("The title of the category."));
    m_titleField->setAccessibleName(isTag ? tr("Tag title") : tr("Category title"));
    m_titleField->hide();
    line->addWidget(m_titleLabel, 1);
    line->addWidget(m_titleField, 1);

    m_chooser = new LanguageChooserView(
        m_changelog, [item = m_item] { return item.translations(); },
        [item = m_item, changelog = m_changelog](const QString &code) { item.addTranslation(code, *changelog); },
        this);
    m_chooser->setToolTip(tr("Select a language for localization from the list. Or click on the default button."));
    line->addWidget(m_chooser, 0, Qt::AlignVCenter);

    m_trash = new QToolButton(this);
    m_trash->setObjectName(QStringLiteral("deleteVocabularyEntry"));
    m_trash->setAutoRaise(true);
    m_trash->setFixedWidth(22);
    m_trash->setIconSize(QSize(16, 16));
    m_trash->setToolTip(isTag ? tr("Delete the tag if not used in changes.  %1").arg(trashKeys())
                              : tr("Delete the category if not used in changes.  %1").arg(trashKeys()));
    m_trash->setAccessibleName(isTag ? tr("Delete Tag") : tr("Delete Category"));
    line->addWidget(m_trash, 0, Qt::AlignVCenter);
    connect(m_trash, &QToolButton::clicked, this, &VocabularyRowView::deleteEntry);

    connect(m_titleField, &GrowingTextField::textEdited, this, [this](const QString &text) {
        m_item.setTitle(text);
        m_titleLabel->setText(text);
        emit m_changelog->contentChanged();
    });
    connect(m_titleField, &GrowingTextField::focusChanged, this, &VocabularyRowView::titleFocusChanged);

    m_translations = new TranslationListView(
        m_changelog,
        [item = m_item, trash = QPointer<TrashShowState>(m_trashShow)] {
            return Vocabulary::listedTranslations(item.translations(), trash && trash->trashShow());
        },
        [this](const LocalizationPtr &translation) { return makeTranslationRow(translation); }, this);
    m_translations->setContentsMargins(32, 0, 0, 0);
    column->addWidget(m_translations);
    // The translations are shown below the entry's line: Tab reaches them
    // after its last control.
    m_translations->setFocusAnchor(m_trash);
    if (m_trashShow)
        connect(m_trashShow, &TrashShowState::trashShowChanged, m_translations, &TranslationListView::refresh);

    updateIcons();
    refresh();
}

QSize VocabularyRowView::minimumSizeHint() const
{
    // Not setMinimumHeight(): a layout takes a set minimum in place of the
    // one the contents need.
    return QWidget::minimumSizeHint().expandedTo(QSize(0, kMinimumHeight));
}

QWidget *VocabularyRowView::makeTranslationRow(const LocalizationPtr &translation)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new LocalizationView(m_changelog, translation, LocalizationView::Form::TextField,
                                           [](const LocalizationPtr &t) { t->setTrash(true); }, box));
    if (translation->trash()) {
        const std::shared_ptr<Changelog> changelog = m_changelog;
        const VocabularyItem item = m_item;
        layout->addWidget(new TrashedEntryBar(
            [changelog, item, translation] {
                item.setTranslations(Vocabulary::withoutTranslation(item.translations(), translation->id()));
                emit changelog->contentChanged();
            },
            [changelog, translation] {
                translation->setTrash(false);
                emit changelog->contentChanged();
            },
            box));
    }
    return box;
}

void VocabularyRowView::startEditing(bool selectAll)
{
    if (!m_editing) {
        m_editing = true;
        m_titleField->setText(m_item.title());
        m_titleLabel->hide();
        m_titleField->show();
    }
    m_titleField->setFocus(Qt::MouseFocusReason);
    if (selectAll)
        m_titleField->selectAll();
}

void VocabularyRowView::titleFocusChanged(bool hasFocus)
{
    if (m_item.kind() == VocabularyItem::Kind::Category)
        Logger::global().debug(QStringLiteral("TextField focus removed"));
    if (hasFocus || !m_editing)
        return;
    m_editing = false;
    // Swapped on the next turn: the focus may be leaving because the window
    // is being torn down.
    QPointer<VocabularyRowView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || self->m_editing)
                return;
            self->m_titleField->hide();
            self->m_titleLabel->show();
            self->refresh();
            // Listed commits whose category word now names this category
            // are linked to it.
            if (self->m_item.kind() == VocabularyItem::Kind::Category)
                self->m_changelog->linkCommitCategories();
            emit self->editingFinished();
        },
        Qt::QueuedConnection);
}

void VocabularyRowView::deleteEntry()
{
    const std::shared_ptr<Changelog> changelog = m_changelog;
    // Checked again now: a change may have taken the entry meanwhile. The
    // signal goes out in any case; the editor removes this row afterwards.
    m_item.removeIfUnused(*changelog);
    emit changelog->contentChanged();
}

void VocabularyRowView::refresh()
{
    const QString title = m_item.title();
    if (m_titleLabel->text() != title)
        m_titleLabel->setText(title);
    if (!m_editing)
        m_titleField->setText(title);
    m_trash->setEnabled(!m_item.isUsed(*m_changelog));
    m_chooser->refresh();
    updateNames(title);
}

void VocabularyRowView::updateNames(const QString &title)
{
    // The controls every row repeats name the entry they act on.
    const bool isTag = m_item.kind() == VocabularyItem::Kind::Tag;
    AccessibleRow::setSubject(this, title);
    m_chooser->setSubject(isTag ? tr("the tag %1").arg(title) : tr("the category %1").arg(title));
    const QString deletes = isTag ? tr("Deletes the tag %1 if no change uses it.").arg(title)
                                  : tr("Deletes the category %1 if no change uses it.").arg(title);
    if (m_trash->accessibleDescription() != deletes)
        m_trash->setAccessibleDescription(deletes);
}

void VocabularyRowView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void VocabularyRowView::updateIcons()
{
    QIcon icon = SymbolIcon::icon(QStringLiteral("trash"), ColorRegistry::color(QStringLiteral("OV_Taupe")));
    // A disabled button shows the muted text colour, so it reads as unavailable.
    icon.addPixmap(SymbolIcon::pixmap(QStringLiteral("trash"), palette().color(QPalette::Disabled, QPalette::ButtonText),
                                      QSize(16, 16), devicePixelRatioF()),
                   QIcon::Disabled);
    m_trash->setIcon(icon);
}

} // namespace tq
