#pragma once

#include <QObject>

class QWidget;

namespace tq {

// Keeps the control that gets the keyboard within the visible part of every
// scroll area it is shown in, however it got there: Tab or Shift+Tab from
// outside the area, a shortcut, a view that moved the focus itself. Qt
// scrolls only for Tab moves that start inside the area. A click leaves the
// area where it is.
//
// The application's style installs it once for the whole application.
class FocusInView : public QObject
{
    Q_OBJECT
public:
    // Watches the application's focus; again does nothing.
    static void install();
    static void uninstall();

    // Scrolls each scroll area around `widget`, innermost first, just enough
    // to show it (as much of it as fits).
    static void reveal(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusInView(QObject *parent);
};

} // namespace tq
