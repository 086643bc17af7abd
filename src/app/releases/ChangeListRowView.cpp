#include "ChangeListRowView.h"

#include "ModelWatch.h"
#include "ReleaseStyle.h"
#include "TQChangeTextEditor.h"
#include "TranslationWidgets.h"
#include "TypeLabelView.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "releases/ReleaseEdits.h"
#include "style/AccessibleRow.h"
#include "style/ColorRegistry.h"
#include "style/Fonts.h"
#include "style/MenuButtonAccessible.h"
#include "style/SymbolIcon.h"
#include "shell/MenuText.h"
#include "shell/TrashShowState.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

namespace {

// A button that opens its menu below itself, without a menu indicator.
QToolButton *menuButton(const QString &help, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(name);
    auto *menu = new QMenu(button);
    MenuButtonAccessible::setMenu(button, menu);
    QObject::connect(button, &QToolButton::clicked, button, [button, menu]() {
        emit menu->aboutToShow();
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    return button;
}

QMenu *menuOf(QToolButton *button) { return MenuButtonAccessible::menuOf(button); }

// How a change is told from the others on the screen: its text's first line,
// shortened.
QString subjectOf(const Change &change)
{
    const QString line = change.content().section(QLatin1Char('\n'), 0, 0).simplified();
    if (line.isEmpty())
        return ChangeListRowView::tr("Change without text");
    constexpr qsizetype kLongest = 60;
    return ChangeListRowView::tr("Change: %1")
        .arg(line.size() > kLongest ? line.left(kLongest - 1) + QChar(0x2026) : line);
}

// A tag's chip: its outline drawn by itself.
class TagChip : public QWidget
{
public:
    TagChip(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_color, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_color;
};

QToolButton *iconButton(const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}


} // namespace

ChangeListRowView::ChangeListRowView(std::shared_ptr<Changelog> changelog, ChangePtr change, ReleasePtr release,
                                     TrashShowState *trashShow, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_change(std::move(change)), m_release(std::move(release)),
      m_trashShow(trashShow), m_watch(new ModelWatch([this]() { refresh(); }, this)),
      m_translationsWatch(new ModelWatch([this]() { rebuildTranslations(); }, this))
{
    setObjectName(QStringLiteral("changeRow"));
    build();
    m_watch->watch(m_change->objectWillChange);
    if (m_trashShow)
        connect(m_trashShow, &TrashShowState::trashShowChanged, this, [this]() { rebuildTranslations(); });
    refresh();
}

ChangeListRowView::~ChangeListRowView() = default;

void ChangeListRowView::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 2, 0, 0);
    outer->setSpacing(2);

    m_block = new QWidget(this);
    auto *block = new QVBoxLayout(m_block);
    block->setContentsMargins(4, 2, 4, 2);
    block->setSpacing(2);
    outer->addWidget(m_block);

    auto *main = new QHBoxLayout;
    main->setSpacing(6);
    m_selected = new QCheckBox(m_block);
    m_selected->setToolTip(tr("Select the changes for the next release."));
    m_selected->setAccessibleName(tr("Select the changes for the next release."));
    connect(m_selected, &QCheckBox::toggled, this, [this](bool on) { ReleaseEdits::setSelected(m_change, on); });
    main->addWidget(m_selected);

    m_type = new TypeLabelView(m_block);
    main->addWidget(m_type);
    m_typeMenu = menuButton(tr("Choose a release change type"), tr("Type"), m_block);
    m_typeMenu->setFixedWidth(16);
    connect(menuOf(m_typeMenu), &QMenu::aboutToShow, this, &ChangeListRowView::fillTypeMenu);
    main->addWidget(m_typeMenu);

    m_text = new TQChangeTextEditor(m_changelog, m_change, m_block);
    main->addWidget(m_text, 1);

    m_categoryMenu = menuButton(tr("Set the release change category"), tr("Category"), m_block);
    connect(menuOf(m_categoryMenu), &QMenu::aboutToShow, this, &ChangeListRowView::fillCategoryMenu);
    main->addWidget(m_categoryMenu);
    m_tagMenu = menuButton(tr("Add a release change tag"), tr("Add a release change tag"), m_block);
    connect(menuOf(m_tagMenu), &QMenu::aboutToShow, this, &ChangeListRowView::fillTagMenu);
    main->addWidget(m_tagMenu);

    m_eye = iconButton(tr("Set the change as invisible"), m_block);
    connect(m_eye, &QToolButton::clicked, this, [this]() { ReleaseEdits::toggleVisibility(*m_changelog, m_change); });
    main->addWidget(m_eye);

    // The row's current change, also after the row shows another one.
    m_chooser = TranslationWidgets::languageChooser(
        m_changelog, [this]() { return m_change->translations(); },
        [this](const QString &code) { m_change->addTranslation(code, *m_changelog); }, m_block);
    m_chooser->setToolTip(tr("Select a language for localization from the list. Or click on the default button."));
    main->addWidget(m_chooser);

    m_trash = iconButton(tr("Move the entry to the trash. Press '⌥ z' to show items in trash. Press '⌥ ⇧ z' to hide."), m_block);
    m_trash->setAccessibleName(tr("Move the entry to the trash"));
    m_trash->setAttribute(Qt::WA_Hover);
    m_trash->installEventFilter(this);
    connect(m_trash, &QToolButton::clicked, this, [this]() { ReleaseEdits::trashChange(*m_changelog, m_change); });
    main->addWidget(m_trash);
    block->addLayout(main);

    m_second = new QWidget(m_block);
    m_secondLayout = new QHBoxLayout(m_second);
    m_secondLayout->setContentsMargins(0, 0, 0, 0);
    block->addWidget(m_second);

    m_translations = new QWidget(m_block);
    m_translationsLayout = new QVBoxLayout(m_translations);
    m_translationsLayout->setContentsMargins(64, 0, 0, 0);
    m_translationsLayout->setSpacing(2);
    block->addWidget(m_translations);

    // The trash line comes with the first trip to the trash.
    m_outer = outer;

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    outer->addWidget(divider);
}

void ChangeListRowView::setChange(ChangePtr change, ReleasePtr release)
{
    if (change == m_change && release == m_release)
        return;
    m_text->setChange(change);
    m_change = std::move(change);
    m_release = std::move(release);
    m_watch->clear();
    m_watch->watch(m_change->objectWillChange);
    if (m_trashLine) {
        // Its buttons act on the previous change.
        m_outer->removeWidget(m_trashLine);
        m_trashLine->hide();
        m_trashLine->deleteLater();
        m_trashLine = nullptr;
    }
    m_secondKey.clear();
    m_translationsKey.clear();
    m_watchedTranslations.clear();
    m_translationsWatch->clear();
    TranslationWidgets::refreshLanguageChooser(m_chooser);
    refresh();
}

void ChangeListRowView::refresh()
{
    {
        const QSignalBlocker blocker(m_selected);
        m_selected->setChecked(m_change->selected());
    }
    const TypeEnum type = m_change->type();
    m_type->setType(type.title(), type.colorName(), type.emoji());
    MenuButtonAccessible::setValue(m_typeMenu, type.title());
    MenuButtonAccessible::setValue(m_categoryMenu, m_change->category() ? m_change->category()->title() : tr("None"));
    m_eye->setToolTip(m_change->visible() ? tr("Set the change as invisible") : tr("Set the change as visible"));
    m_eye->setAccessibleName(m_eye->toolTip());
    m_text->refresh();
    if (m_change->trash() && !m_trashLine) {
        auto changelog = m_changelog;
        auto change = m_change;
        m_trashLine = TranslationWidgets::trashedEntryBar(
            [changelog, release = m_release, change]() { ReleaseEdits::deleteChangePermanently(*changelog, release, change); },
            [changelog, change]() { ReleaseEdits::restoreChange(*changelog, change); }, this);
        m_outer->insertWidget(1, m_trashLine);
    }
    if (m_trashLine)
        m_trashLine->setVisible(m_change->trash());
    rebuildSecondLine();
    rebuildTranslations();
    applySubject();
    applyColors();
    // The row itself draws only the outline of a change in the trash.
    if (m_change->trash() != m_outlined) {
        m_outlined = m_change->trash();
        update();
    }
}

void ChangeListRowView::fillTypeMenu()
{
    QMenu *menu = menuOf(m_typeMenu);
    menu->clear();
    for (const TypeEnum &type : TypeEnum::allCases()) {
        QAction *item = menu->addAction(MenuText::changeTypeItem(type));
        connect(item, &QAction::triggered, this, [this, type]() { ReleaseEdits::setChangeType(*m_changelog, m_change, type); });
    }
}

void ChangeListRowView::fillCategoryMenu()
{
    QMenu *menu = menuOf(m_categoryMenu);
    menu->clear();
    connect(menu->addAction(tr("None")), &QAction::triggered, this,
            [this]() { ReleaseEdits::setCategory(*m_changelog, m_change, nullptr); });
    for (const CategoryPtr &category : m_changelog->config()->categoryList()) {
        if (!category)
            continue;
        connect(menu->addAction(MenuText::escaped(category->title())), &QAction::triggered, this,
                [this, category]() { ReleaseEdits::setCategory(*m_changelog, m_change, category); });
    }
}

void ChangeListRowView::fillTagMenu()
{
    QMenu *menu = menuOf(m_tagMenu);
    menu->clear();
    for (const TagPtr &tag : m_changelog->config()->tagList()) {
        if (!tag)
            continue;
        connect(menu->addAction(MenuText::escaped(tag->title())), &QAction::triggered, this,
                [this, tag]() { ReleaseEdits::addTag(*m_changelog, m_change, tag); });
    }
}

void ChangeListRowView::rebuildSecondLine()
{
    // Redrawn only when what it shows changed; the widgets are made anew
    // only when their arrangement changed (commit or not, category or not,
    // the number of tags), otherwise they take the new texts.
    QString key = m_change->commit() + QLatin1Char('|');
    if (m_change->category())
        key += m_change->category()->title();
    for (qsizetype i = 0; i < m_change->tags().size(); ++i) {
        const TagPtr &tag = m_change->tags()[i];
        key += QLatin1Char('|') + (tag ? tag->id().toString() + tag->title() : QString());
    }
    const bool shown = !m_change->commit().isEmpty() || m_change->category() || !m_change->tags().isEmpty();
    m_second->setVisible(shown);
    if (key == m_secondKey)
        return;
    m_secondKey = key;
    const QString shape = QStringLiteral("%1%2%3")
                              .arg(m_change->commit().isEmpty() ? QLatin1Char('-') : QLatin1Char('c'))
                              .arg(m_change->category() ? QLatin1Char('k') : QLatin1Char('-'))
                              .arg(m_change->tags().size());
    if (shape != m_secondShape)
        buildSecondLine(shape, shown);
    fillSecondLine();
}

void ChangeListRowView::buildSecondLine(const QString &shape, bool shown)
{
    m_secondShape = shape;
    m_tagRemoveButtons.clear();
    m_tagTitles.clear();
    m_commitLabel = nullptr;
    m_categoryLabel = nullptr;
    while (QLayoutItem *item = m_secondLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (!shown)
        return;
    const QColor muted = ReleaseStyle::textOn(QStringLiteral("OV_Taupe"), palette().color(QPalette::Base));
    m_secondLayout->addSpacing(24);
    if (m_change->commit().isEmpty()) {
        m_secondLayout->addSpacing(64);
    } else {
        m_commitLabel = new QLabel(m_second);
        m_commitLabel->setTextFormat(Qt::PlainText);
        m_commitLabel->setFont(Fonts::font(Fonts::kMenlo, 12));
        m_commitLabel->setFixedWidth(64);
        m_commitLabel->setAlignment(Qt::AlignCenter);
        QPalette commitPalette = m_commitLabel->palette();
        commitPalette.setColor(QPalette::Window, palette().color(QPalette::WindowText));
        commitPalette.setColor(QPalette::WindowText, palette().color(QPalette::Base));
        m_commitLabel->setPalette(commitPalette);
        m_commitLabel->setAutoFillBackground(true);
        m_secondLayout->addWidget(m_commitLabel);
    }
    if (m_change->category()) {
        m_categoryLabel = new QLabel(m_second);
        m_categoryLabel->setTextFormat(Qt::PlainText);
        ReleaseStyle::setTextColor(m_categoryLabel, muted);
        auto *icon = new QLabel(m_second);
        icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("bookmark"), muted, QSize(14, 14), devicePixelRatioF()));
        m_secondLayout->addWidget(icon);
        m_secondLayout->addWidget(m_categoryLabel);
    }
    for (qsizetype i = 0; i < m_change->tags().size(); ++i) {
        auto *chip = new TagChip(muted, m_second);
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(4, 1, 2, 1);
        chipLayout->setSpacing(2);
        auto *icon = new QLabel(chip);
        icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("tag.fill"), muted, QSize(12, 12), devicePixelRatioF()));
        chipLayout->addWidget(icon);
        auto *title = new QLabel(chip);
        title->setTextFormat(Qt::PlainText);
        ReleaseStyle::setTextColor(title, muted);
        chipLayout->addWidget(title);
        m_tagTitles.append(title);
        auto *remove = iconButton(tr("Remove the release change tag"), chip);
        remove->setFixedWidth(16);
        remove->setAttribute(Qt::WA_Hover);
        remove->setProperty("tagIndex", int(i));
        remove->installEventFilter(this);
        connect(remove, &QToolButton::clicked, this, [this, i]() {
            QMetaObject::invokeMethod(this, [this, i]() { ReleaseEdits::removeTagAt(*m_changelog, m_change, i); },
                                      Qt::QueuedConnection);
        });
        chipLayout->addWidget(remove);
        remove->setAccessibleDescription(m_subject);
        m_tagRemoveButtons.append(remove);
        m_secondLayout->addWidget(chip);
    }
    m_secondLayout->addStretch(1);
}

void ChangeListRowView::fillSecondLine()
{
    if (m_commitLabel) {
        m_commitLabel->setText(m_change->commit());
        m_commitLabel->setAccessibleName(tr("Commit %1").arg(m_change->commit()));
    }
    if (m_categoryLabel && m_change->category())
        m_categoryLabel->setText(m_change->category()->title());
    const QColor muted = ReleaseStyle::textOn(QStringLiteral("OV_Taupe"), palette().color(QPalette::Base));
    for (qsizetype i = 0; i < m_tagTitles.size() && i < m_change->tags().size(); ++i) {
        const TagPtr &tag = m_change->tags()[i];
        m_tagTitles[i]->setText(tag ? tag->title() : QString());
        m_tagRemoveButtons[i]->setAccessibleName(tr("Remove the tag %1").arg(tag ? tag->title() : QString()));
        const bool hover = i < m_change->isHoverTagList().size() && m_change->isHoverTagList()[i];
        const QColor iconColor = hover ? ColorRegistry::color(QStringLiteral("KL_Red")) : muted;
        m_tagRemoveButtons[i]->setIcon(SymbolIcon::icon(QStringLiteral("minus.circle.fill"), iconColor));
    }
}

void ChangeListRowView::applySubject()
{
    // The controls every row repeats read alike: each also says which
    // change it belongs to, and so does the row around them (the language
    // chooser, the translations and the trash line are read within it).
    const QString subject = subjectOf(*m_change);
    if (subject == m_subject)
        return;
    m_subject = subject;
    AccessibleRow::setSubject(this, subject);
    QList<QAbstractButton *> controls{m_selected, m_typeMenu, m_categoryMenu, m_tagMenu, m_eye, m_trash};
    for (QToolButton *remove : std::as_const(m_tagRemoveButtons))
        controls.append(remove);
    for (QAbstractButton *control : std::as_const(controls))
        control->setAccessibleDescription(subject);
}

void ChangeListRowView::watchTranslations()
{
    const LocalizationList &translations = m_change->translations();
    if (translations == m_watchedTranslations)
        return;
    m_watchedTranslations = translations;
    m_translationsWatch->clear();
    for (const LocalizationPtr &t : translations) {
        if (t)
            m_translationsWatch->watch(t->objectWillChange);
    }
}

void ChangeListRowView::rebuildTranslations()
{
    watchTranslations();
    const bool trashShow = m_trashShow && m_trashShow->trashShow();
    QString key = trashShow ? QStringLiteral("T") : QStringLiteral("F");
    for (const LocalizationPtr &t : m_change->translations()) {
        if (t)
            key += t->id().toString() + (t->trash() ? QLatin1Char('x') : QLatin1Char('o'));
    }
    m_translations->setVisible(!m_change->translations().isEmpty());
    if (key == m_translationsKey)
        return;
    m_translationsKey = key;
    LocalizationList shown;
    bool trashedShown = false;
    for (const LocalizationPtr &translation : m_change->translations()) {
        if (!translation || (translation->trash() && !trashShow))
            continue;
        shown.append(translation);
        trashedShown = trashedShown || translation->trash();
    }
    // Rows of translations not in the trash take the new ones in place.
    if (!trashedShown && !m_translationBarsShown && shown.size() == m_translationRows.size()) {
        for (qsizetype i = 0; i < shown.size(); ++i)
            TranslationWidgets::rebindTranslationRow(m_translationRows[i], shown[i]);
        m_translations->setMinimumHeight(int(std::min<qsizetype>(125, 25 * m_change->translations().size())));
        return;
    }
    m_translationRows.clear();
    m_translationBarsShown = trashedShown;
    while (QLayoutItem *item = m_translationsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    auto changelog = m_changelog;
    auto change = m_change;
    for (const LocalizationPtr &translation : m_change->translations()) {
        if (!translation || (translation->trash() && !trashShow))
            continue;
        QWidget *row = TranslationWidgets::translationRow(
            m_changelog, translation, false, [](const LocalizationPtr &t) { t->setTrash(true); }, m_translations);
        m_translationsLayout->addWidget(row);
        m_translationRows.append(row);
        if (translation->trash()) {
            m_translationsLayout->addWidget(TranslationWidgets::trashedEntryBar(
                [changelog, change, translation]() { ReleaseEdits::deleteTranslationPermanently(*changelog, change, translation); },
                [changelog, translation]() { ReleaseEdits::restoreTranslation(*changelog, translation); }, m_translations));
        }
    }
    // 25 points per translation (those in the trash too), at most 125.
    m_translations->setMinimumHeight(int(std::min<qsizetype>(125, 25 * m_change->translations().size())));
}

void ChangeListRowView::applyColors()
{
    // Each refresh runs this (every keystroke in the text): only icons whose
    // symbol or colour changed are set.
    const QColor text = palette().color(QPalette::ButtonText);
    SymbolIcon::setIcon(m_typeMenu, QStringLiteral("chevron.down"), text);
    const QColor muted = ReleaseStyle::textOn(QStringLiteral("OV_Taupe"), palette().color(QPalette::Base));
    SymbolIcon::setIcon(m_categoryMenu, QStringLiteral("bookmark"), text);
    SymbolIcon::setIcon(m_tagMenu, QStringLiteral("tag.fill"), text);
    if (m_change->visible())
        SymbolIcon::setIcon(m_eye, QStringLiteral("eye"), muted);
    else
        SymbolIcon::setIcon(m_eye, QStringLiteral("eye.slash"),
                            ReleaseStyle::textOn(QStringLiteral("OV_Gold"), palette().color(QPalette::Base)));
    const bool over = m_trash->underMouse();
    SymbolIcon::setIcon(m_trash, QStringLiteral("trash"), over ? ColorRegistry::color(QStringLiteral("KL_Red")) : text);
}

void ChangeListRowView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_outlined)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ColorRegistry::color(QStringLiteral("KL_RedOrange")), 1, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setDashPattern({2, 4});
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(m_block->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void ChangeListRowView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        m_secondKey.clear();
        m_secondShape.clear();
        rebuildSecondLine();
        applyColors();
    }
    QWidget::changeEvent(event);
}

bool ChangeListRowView::eventFilter(QObject *watched, QEvent *event)
{
    const bool enter = event->type() == QEvent::HoverEnter;
    const bool leave = event->type() == QEvent::HoverLeave;
    if (enter || leave) {
        if (watched == m_trash) {
            applyColors();
        } else if (auto *button = qobject_cast<QToolButton *>(watched); button && m_tagRemoveButtons.contains(button)) {
            ReleaseEdits::setTagHover(m_change, button->property("tagIndex").toInt(), enter);
            // The flags are not announced by the change: redraw the chip now.
            const QColor muted = ReleaseStyle::textOn(QStringLiteral("OV_Taupe"), palette().color(QPalette::Base));
            button->setIcon(SymbolIcon::icon(QStringLiteral("minus.circle.fill"),
                                             enter ? ColorRegistry::color(QStringLiteral("KL_Red")) : muted));
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tq
