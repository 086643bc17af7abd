#include "BusyIndicator.h"

#include <QPainter>

namespace tq {

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this]() {
        m_angle = (m_angle + 30) % 360;
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height()) - 4;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPen pen(palette().color(QPalette::WindowText), std::max(2.0, side / 8.0));
    pen.setCapStyle(Qt::RoundCap);
    QColor faint = pen.color();
    faint.setAlphaF(0.2);
    painter.setPen(QPen(faint, pen.widthF()));
    painter.drawEllipse(box);
    painter.setPen(pen);
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

} // namespace tq
