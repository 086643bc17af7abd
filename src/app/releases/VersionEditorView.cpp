#include "VersionEditorView.h"

#include "ModelWatch.h"
#include "ReleaseStyle.h"

#include "model/Release.h"
#include "model/Version.h"
#include "platform/Logger.h"
#include "releases/ReleaseEdits.h"
#include "style/ColorRegistry.h"
#include "style/Fonts.h"
#include "style/PlateLabel.h"
#include "style/SymbolIcon.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

namespace {

QFont glory(int size)
{
    QFont font = Fonts::font(Fonts::kGlory, size);
    font.setBold(true);
    return font;
}

using Field = ReleaseEdits::VersionField;

qint64 fieldValue(const Version &v, Field field)
{
    switch (field) {
    case Field::Major: return v.major();
    case Field::Minor: return v.minor();
    case Field::Patch: return v.patch();
    case Field::Beta: return v.beta();
    }
    return 0;
}

const char *fieldName(Field field)
{
    switch (field) {
    case Field::Major: return "major";
    case Field::Minor: return "minor";
    case Field::Patch: return "patch";
    case Field::Beta: return "beta";
    }
    return "";
}

} // namespace

VersionStepper::VersionStepper(const QString &name, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setFont(glory(18));
    layout->addWidget(m_label);
    m_down = new QToolButton(this);
    m_down->setText(QStringLiteral("−"));
    m_down->setAccessibleName(tr("Decrease %1").arg(name));
    m_down->setAutoRepeat(true);
    m_up = new QToolButton(this);
    m_up->setText(QStringLiteral("+"));
    m_up->setAccessibleName(tr("Increase %1").arg(name));
    m_up->setAutoRepeat(true);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    connect(m_down, &QToolButton::clicked, this, [this]() { emit stepped(-1); });
    connect(m_up, &QToolButton::clicked, this, [this]() { emit stepped(+1); });
}

void VersionStepper::setValue(qint64 value) { m_label->setText(QStringLiteral(" %1 ").arg(value)); }

VersionEditorView::VersionEditorView(std::shared_ptr<Changelog> changelog, ReleasePtr release, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_release(std::move(release)),
      m_watch(new ModelWatch([this]() { refresh(); }, this))
{
    setObjectName(QStringLiteral("versionEditor"));
    build();
    m_watch->watch(m_release->objectWillChange);
    refresh();
}

void VersionEditorView::build()
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // Display mode.
    auto *display = new QWidget(this);
    auto *row = new QHBoxLayout(display);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("Version"), display);
    title->setFont(glory(24));
    title->setContentsMargins(0, 8, 0, 8);
    m_titles.append(title);
    row->addWidget(title);
    m_badge = new PlateLabel(display);
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setObjectName(QStringLiteral("versionBadge"));
    m_badge->setFont(glory(24));
    m_badge->setFixedHeight(32);
    m_badge->setContentsMargins(4, 0, 4, 0);
    row->addWidget(m_badge);
    row->addSpacing(8);
    m_aliasText = new QLabel(display);
    m_aliasText->setTextFormat(Qt::PlainText);
    m_aliasText->setFont(glory(24));
    m_aliasText->setContentsMargins(4, 4, 4, 4);
    row->addWidget(m_aliasText);
    m_dateText = new QLabel(display);
    m_dateText->setTextFormat(Qt::PlainText);
    m_dateText->setObjectName(QStringLiteral("releaseDate"));
    row->addWidget(m_dateText);
    row->addStretch(1);
    m_pencil = new QToolButton(display);
    m_pencil->setAutoRaise(true);
    m_pencil->setToolTip(tr("Edit the version"));
    m_pencil->setAccessibleName(tr("Edit the version"));
    connect(m_pencil, &QToolButton::clicked, this, [this]() { setEditing(true); });
    row->addWidget(m_pencil);
    m_trash = new QToolButton(display);
    m_trash->setAutoRaise(true);
    m_trash->setToolTip(tr("Move the release to the trash.  Press '⌥ z' to show items in trash. Press '⌥ ⇧ z' to hide."));
    m_trash->setAccessibleName(tr("Move the release to the trash"));
    connect(m_trash, &QToolButton::clicked, this, [this]() { ReleaseEdits::trashRelease(*m_changelog, m_release); });
    row->addWidget(m_trash);
    m_stack->addWidget(display);

    // Edit mode.
    auto *edit = new QWidget(this);
    auto *editRow = new QHBoxLayout(edit);
    editRow->setContentsMargins(0, 0, 0, 0);
    auto *fields = new QVBoxLayout;
    auto *editTitle = new QLabel(tr("Version"), edit);
    editTitle->setFont(glory(24));
    editTitle->setContentsMargins(8, 8, 8, 8);
    m_titles.append(editTitle);
    fields->addWidget(editTitle);
    auto *numbers = new QHBoxLayout;
    numbers->setContentsMargins(2, 2, 2, 2);
    QFont headline = font();
    headline.setBold(true);
    const std::pair<Field, QString> named[] = {
        {Field::Major, tr("Major")}, {Field::Minor, tr("Minor")}, {Field::Patch, tr("Patch")}, {Field::Beta, tr("beta")}};
    for (const auto &[field, name] : named) {
        if (field == Field::Beta) {
            m_beta = new QCheckBox(name, edit);
            m_beta->setFont(headline);
            connect(m_beta, &QCheckBox::toggled, this,
                    [this](bool on) { ReleaseEdits::setBetaVersion(*m_changelog, m_release, on); });
            numbers->addWidget(m_beta);
        } else {
            auto *label = new QLabel(name, edit);
            label->setFont(headline);
            numbers->addWidget(label);
        }
        auto *stepper = new VersionStepper(name, edit);
        const Field f = field;
        connect(stepper, &VersionStepper::stepped, this, [this, f](int direction) {
            Logger::global().debug(QStringLiteral("newValue %1 %2")
                                       .arg(QLatin1String(fieldName(f)))
                                       .arg(fieldValue(*m_release->version(), f)));
            ReleaseEdits::stepVersion(*m_changelog, m_release, f, direction);
        });
        numbers->addWidget(stepper);
        m_steppers.append(stepper);
    }
    auto *aliasLabel = new QLabel(tr("Alias"), edit);
    aliasLabel->setFont(headline);
    numbers->addWidget(aliasLabel);
    m_alias = new QLineEdit(edit);
    m_alias->setPlaceholderText(tr("An Alias Name for the Release."));
    m_alias->setAccessibleName(tr("Alias"));
    m_alias->setFixedWidth(180);
    m_alias->setFont(glory(18));
    connect(m_alias, &QLineEdit::textEdited, this,
            [this](const QString &text) { ReleaseEdits::setAlias(*m_changelog, m_release, text); });
    numbers->addWidget(m_alias);
    numbers->addStretch(1);
    fields->addLayout(numbers);
    editRow->addLayout(fields, 1);
    m_date = new QDateEdit(edit);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setAccessibleName(tr("Release date"));
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        // The time of day stays; only the day changes.
        QDateTime when = m_release->releaseDate().toUTC();
        when.setDate(date);
        ReleaseEdits::setReleaseDate(*m_changelog, m_release, when);
    });
    editRow->addWidget(m_date);
    m_endEditing = new QToolButton(edit);
    m_endEditing->setAutoRaise(true);
    m_endEditing->setIconSize(QSize(24, 24));
    m_endEditing->setToolTip(tr("End editing the version"));
    m_endEditing->setAccessibleName(tr("End editing the version"));
    connect(m_endEditing, &QToolButton::clicked, this, [this]() { setEditing(false); });
    editRow->addWidget(m_endEditing);
    m_stack->addWidget(edit);
    applyColors();
}

void VersionEditorView::setRelease(ReleasePtr release)
{
    if (!release || release == m_release)
        return;
    m_release = std::move(release);
    m_watch->clear();
    m_watch->watch(m_release->objectWillChange);
    setEditing(false);
}

VersionStepper *VersionEditorView::stepper(int field) const { return m_steppers.value(field); }

void VersionEditorView::setEditing(bool editing)
{
    m_editing = editing;
    m_stack->setCurrentIndex(editing ? 1 : 0);
    refresh();
}

void VersionEditorView::refresh()
{
    const Version &v = *m_release->version();
    m_badge->setText(QLatin1Char(' ') + m_release->versionString() + QLatin1Char(' '));
    m_badge->setAccessibleName(tr("Version %1").arg(m_release->versionString()));
    // The button that edits the version says which one it edits.
    m_pencil->setAccessibleDescription(m_badge->accessibleName());
    m_aliasText->setText(QLatin1Char(' ') + v.alias() + QLatin1Char(' '));
    m_dateText->setText(m_release->releaseDate().toUTC().date().toString(Qt::ISODate));
    if (!m_editing)
        return;
    for (int i = 0; i < m_steppers.size(); ++i)
        m_steppers[i]->setValue(fieldValue(v, Field(i)));
    m_steppers[int(Field::Beta)]->setVisible(v.betaVersion());
    {
        const QSignalBlocker blocker(m_beta);
        m_beta->setChecked(v.betaVersion());
    }
    if (m_alias->text() != v.alias())
        m_alias->setText(v.alias());
    const QSignalBlocker blocker(m_date);
    m_date->setDate(m_release->releaseDate().toUTC().date());
}

void VersionEditorView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void VersionEditorView::applyColors()
{
    const QColor window = palette().color(QPalette::Window);
    const QColor state = ReleaseStyle::textOn(QStringLiteral("TQ_State"), window);
    for (QLabel *title : std::as_const(m_titles))
        ReleaseStyle::setTextColor(title, state);
    for (VersionStepper *stepper : std::as_const(m_steppers))
        ReleaseStyle::setTextColor(stepper->label(), state);
    ReleaseStyle::setTextColor(m_alias, state);
    // Its hint in the same colour, half as strong.
    QPalette aliasColors = m_alias->palette();
    QColor hint = state;
    hint.setAlpha((hint.alpha() + 1) / 2);
    aliasColors.setColor(QPalette::PlaceholderText, hint);
    m_alias->setPalette(aliasColors);
    const QColor plate = ColorRegistry::color(QStringLiteral("Version-Backcolor"));
    m_badge->setPlate(plate, ReleaseStyle::textOn(QStringLiteral("OV_White"), plate));
    ReleaseStyle::setTextColor(m_aliasText, ReleaseStyle::textOn(QStringLiteral("Version-Backcolor"), window));
    const QColor text = palette().color(QPalette::ButtonText);
    m_pencil->setIcon(SymbolIcon::icon(QStringLiteral("pencil"), text));
    m_trash->setIcon(SymbolIcon::icon(QStringLiteral("trash"), text));
    m_endEditing->setIcon(SymbolIcon::icon(QStringLiteral("pencil.slash"), ReleaseStyle::textOn(QStringLiteral("TQ_Label"), window)));
}

} // namespace tq
