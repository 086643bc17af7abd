#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

class QAbstractButton;

namespace tq {

// Symbols by name ("gear", "list.dash", "arrowshape.left.fill", ...), drawn
// from the SVG files ":/symbols/<name>.svg" in any colour: the files paint
// with "currentColor", which is replaced by the colour asked for. A name
// without a file gives a null icon.
namespace SymbolIcon {

// The symbol in a named colour of the colour registry ("OV_Navy"), or in a
// role of the application's palette, looked up each time the icon is drawn:
// the icon follows every appearance change by itself, with nothing to set
// again. Disabled, it is drawn faded. The way to colour icons in views.
QIcon themed(const QString &name, const QString &colorName);
QIcon themed(const QString &name, QPalette::ColorRole role = QPalette::ButtonText);

// The symbol in one fixed colour, whatever the appearance.
QIcon icon(const QString &name, const QColor &color);
QPixmap pixmap(const QString &name, const QColor &color, const QSize &size, qreal devicePixelRatio = 1.0);
// Gives `button` icon(name, color) unless it shows that already: a new icon
// costs the button a repaint and its layout a new arrangement.
void setIcon(QAbstractButton *button, const QString &name, const QColor &color);
bool exists(const QString &name);

} // namespace SymbolIcon
} // namespace tq
