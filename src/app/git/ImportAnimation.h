#pragma once

#include <QEasingCurve>

class QPropertyAnimation;
class QWidget;

namespace tq {

// How an import shows on screen: over one second, easing in and out, the
// new change's row fades in, and a picture of the commit row that went away
// fades out where the row was.
//
// Each animation is a child of the widget it moves, so it ends with it; the
// model has changed before either starts.
namespace ImportAnimation {

constexpr int kDurationMs = 1000;
constexpr QEasingCurve::Type kEasing = QEasingCurve::InOutQuad;

// Fades in `row`, already in its layout; afterwards the row paints as before
// (no effect left). Returns the running animation.
QPropertyAnimation *reveal(QWidget *row);

// Lays a picture of `row` over its place and fades it out, then removes the
// picture. Call before the row is given to another entry. Returns the
// running animation, or null when the row is not on screen.
QPropertyAnimation *fadeOutPicture(QWidget *row);

} // namespace ImportAnimation

} // namespace tq
