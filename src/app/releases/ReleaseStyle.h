#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;
class QWidget;

namespace tq {

// Colours and small drawing pieces shared by the views of release editing.
namespace ReleaseStyle {

// The named colour for text on `background`; when it would not be readable
// there (contrast below `minimum`: 4.5:1 for text, 3:1 for large text) the
// same name in the other appearance, else the better of black and white.
QColor textOn(const QString &name, const QColor &background, double minimum = 4.5);
double contrast(const QColor &a, const QColor &b);

// Sets the colour of a widget's text through its palette (cheaper than a
// style sheet, which matters in rows made by the dozen).
void setTextColor(QWidget *widget, const QColor &color);

// Paints a rounded dashed outline (2 on, 4 off) inside `widget`'s rect.
void paintDashedOutline(QWidget *widget, const QColor &color, qreal width);

// "1 change", "2 changes": the number of a release's changes.
QString changeCount(qsizetype count);

// A bordered, filled button in a named tint with readable text.
void tintButton(QAbstractButton *button, const QString &tintName, const QString &symbol);

} // namespace ReleaseStyle

} // namespace tq
