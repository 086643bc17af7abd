#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace tq {

// Keeps the control that gets the keyboard within the visible part of every
// scroll area it is shown in, however it got there: Tab or Shift+Tab from
// outside the area, a shortcut, a view that moved the focus itself. Qt
// scrolls only for Tab moves that start inside the area. A click leaves the
// area where it is. While it keeps the keyboard, such a control is followed
// when it or a widget holding it moves or changes size (its row re-sorted,
// a row above it grown); scrolling the area itself is left alone.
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
    // `moved` moved or changed size: shows the followed control again when
    // it is, or holds, that control.
    void follow(const QWidget *moved);

    // The control that last got the keyboard other than by a click.
    QPointer<QWidget> m_followed;
};

} // namespace tq
