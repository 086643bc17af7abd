#include "ReleaseStyle.h"

#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/SymbolIcon.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace tq::ReleaseStyle {

namespace {

double luminance(const QColor &color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor textOn(const QString &name, const QColor &background, double minimum)
{
    const ColorScheme scheme = Appearance::instance().scheme();
    const QColor preferred = ColorRegistry::color(name, scheme);
    if (contrast(preferred, background) >= minimum)
        return preferred;
    const QColor other = ColorRegistry::color(name, scheme == ColorScheme::Dark ? ColorScheme::Light : ColorScheme::Dark);
    if (contrast(other, background) >= minimum)
        return other;
    return contrast(Qt::black, background) >= contrast(Qt::white, background) ? QColor(Qt::black) : QColor(Qt::white);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void paintDashedOutline(QWidget *widget, const QColor &color, qreal width)
{
    if (!color.isValid() || color.alpha() == 0)
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setDashPattern({2.0 / width, 4.0 / width});
    painter.setPen(pen);
    const qreal inset = width / 2 + 0.5;
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}

void tintButton(QAbstractButton *button, const QString &tintName, const QString &symbol)
{
    const QColor tint = ColorRegistry::color(tintName);
    const QColor text = contrast(Qt::white, tint) >= contrast(Qt::black, tint) ? QColor(Qt::white) : QColor(Qt::black);
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: %1; color: %2; border: none; border-radius: 5px;"
                                         " padding: 3px 10px; }"
                                         "QAbstractButton:focus { border: 2px solid %3; }")
                              .arg(tint.name(), text.name(), ColorRegistry::color(QStringLiteral("TQ_Label")).name()));
    if (!symbol.isEmpty())
        button->setIcon(SymbolIcon::icon(symbol, text));
}

QString changeCount(qsizetype count)
{
    return QCoreApplication::translate("ReleaseStyle", "%n change(s)", nullptr, int(count));
}

} // namespace tq::ReleaseStyle

