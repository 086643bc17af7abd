#include "PlateLabel.h"

#include <QPainter>

namespace tq {

namespace {
constexpr qreal kCornerRadius = 4;
} // namespace

PlateLabel::PlateLabel(QWidget *parent) : QLabel(parent) {}

PlateLabel::PlateLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void PlateLabel::setPlate(const QColor &plate, const QColor &text)
{
    if (plate != m_plate) {
        m_plate = plate;
        update();
    }
    // The text keeps its colour when the view's colours change, also when it
    // is the view's own now. A palette set anew would be a palette change,
    // which callers answer by setting the plate again.
    if (!palette().isBrushSet(QPalette::Active, QPalette::WindowText)
        || palette().color(QPalette::WindowText) != text) {
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, text);
        setPalette(colors);
    }
}

void PlateLabel::paintEvent(QPaintEvent *event)
{
    if (m_plate.isValid() && m_plate.alpha() > 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_plate);
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
    QLabel::paintEvent(event);
}

} // namespace tq
