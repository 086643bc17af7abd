#include "TemplateListRowView.h"

#include "model/Template.h"
#include "platform/DelayedTask.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/SymbolIcon.h"
#include "templates/TemplateRules.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq {

namespace {

// A prominent button tinted with a named colour; its text stays readable.
void tint(QPushButton *button, const QString &colorName)
{
    const QColor color = ColorRegistry::color(colorName);
    const QColor text = color.lightnessF() > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border-radius: 4px;"
                                         " padding: 2px 8px; }"
                                         "QPushButton:disabled { background-color: %3; color: %4; }")
                              .arg(color.name(), text.name(), color.darker(130).name(),
                                   text == Qt::white ? QStringLiteral("#dddddd") : QStringLiteral("#333333")));
    button->setIcon(SymbolIcon::icon(button->property("tqSymbol").toString(), text));
}

} // namespace

TemplateListRowView::TemplateListRowView(std::shared_ptr<Template> templ, QWidget *parent)
    : QWidget(parent), m_template(std::move(templ))
{
    setObjectName(QStringLiteral("templateRow"));
    setMinimumHeight(40);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 6);
    column->setSpacing(4);

    auto *line = new QHBoxLayout;
    line->setContentsMargins(4, 4, 4, 4);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(18, 18);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    QFont headline = m_title->font();
    headline.setBold(true);
    m_title->setFont(headline);
    line->addWidget(m_icon);
    line->addWidget(m_title, 1);
    column->addLayout(line);
    setToolTip(tr("Select a template"));

    m_trashRow = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_trashRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_delete = new QPushButton(tr("Delete"), m_trashRow);
    m_delete->setObjectName(QStringLiteral("deleteTemplateButton"));
    m_delete->setProperty("tqSymbol", QStringLiteral("trash.slash.fill"));
    m_delete->setToolTip(tr("Permanently delete the entry in the trash can."));
    m_undo = new QPushButton(tr("Undo"), m_trashRow);
    m_undo->setObjectName(QStringLiteral("undoTemplateButton"));
    m_undo->setProperty("tqSymbol", QStringLiteral("arrow.up.trash.fill"));
    m_undo->setToolTip(tr("Remove the entry from the trash can and add it again as a regular object."));
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_undo);
    column->addWidget(m_trashRow);

    connect(m_delete, &QPushButton::clicked, this, &TemplateListRowView::deleteRequested);
    connect(m_undo, &QPushButton::clicked, this, &TemplateListRowView::undoRequested);
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, &TemplateListRowView::updateColors);
    m_subscription = m_template->objectWillChange.connect([this]() {
        startDelayedTask(this, 0, [this]() { refresh(); });
    });
    refresh();
}

void TemplateListRowView::refresh()
{
    m_title->setText(m_template->title());
    m_trashRow->setVisible(m_template->trash());
    setAccessibleName(m_template->title());
    updateColors();
    update();
}

void TemplateListRowView::setDeleteEnabled(bool enabled) { m_delete->setEnabled(enabled); }

void TemplateListRowView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    updateColors();
}

void TemplateListRowView::updateColors()
{
    const QColor ink = QApplication::palette().color(m_selected ? QPalette::HighlightedText : QPalette::WindowText);
    m_title->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(ink.name()));
    m_icon->setPixmap(SymbolIcon::pixmap(TemplateRules::kindSymbol(m_template->type()), ink, QSize(18, 18),
                                         devicePixelRatioF()));
    // The symbol stands for the template's kind.
    m_icon->setAccessibleName(m_template->type());
    tint(m_delete, QStringLiteral("KL_Red"));
    tint(m_undo, QStringLiteral("KL_Green"));
}

void TemplateListRowView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_template->trash())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ColorRegistry::color(QStringLiteral("KL_RedOrange")), 1, Qt::CustomDashLine, Qt::RoundCap);
    pen.setDashPattern({2, 4});
    painter.setPen(pen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
}

} // namespace tq
