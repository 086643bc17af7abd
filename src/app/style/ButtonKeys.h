#pragma once

#include <QObject>

class QEvent;

namespace tq {

// Return and Enter press the focused button, as Space does, everywhere in the
// application: a push button or a tool button in a panel, a sheet or a
// dialog, whether or not it is a dialog's default. A button that takes the
// key itself (a dialog's auto-default button, a menu button) keeps it, and so
// does every other control (a multi-line text, a line edit, an open menu):
// only a key the focused button left unused, on its way to the widgets
// around it, is taken.
//
// The application's style installs it once for the whole application.
class ButtonKeys : public QObject
{
    Q_OBJECT
public:
    // Watches the application's keys; again does nothing.
    static void install();
    static void uninstall();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ButtonKeys(QObject *parent);

    // The key the focused button was last given, until a widget around it
    // gets it.
    const QEvent *m_offered = nullptr;
};

} // namespace tq
