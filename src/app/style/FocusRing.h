#pragma once

#include <QFocusFrame>

namespace tq {

// The ring around the widget that has the keyboard focus, drawn by
// ControlStyle a few pixels outside the widget and above its neighbours.
// One ring follows the application's focus from widget to widget and from
// window to window; ControlStyle moves it.
class FocusRing : public QFocusFrame
{
    Q_OBJECT
public:
    // Pixels between the widget's edge and the ring's outer edge, and the
    // ring's width.
    static constexpr int kMargin = 3;
    static constexpr int kWidth = 2;

    FocusRing();

    // The widget the ring goes around while `focus` has the keyboard focus:
    // the whole spin box or combo box for its text field, the scroll area for
    // its viewport; none for a window or for nothing.
    static QWidget *target(QWidget *focus);

    // Puts the ring around target(focus), or hides it.
    void follow(QWidget *focus);
};

} // namespace tq
