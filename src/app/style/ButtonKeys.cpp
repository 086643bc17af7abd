#include "ButtonKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace tq {

namespace {

constexpr char kObjectName[] = "tqButtonKeys";

// The focused widget, when Return and Enter should press it.
QAbstractButton *pressable(QWidget *focus)
{
    auto *button = qobject_cast<QAbstractButton *>(focus);
    if (!button || !button->isEnabled() || !button->isVisible())
        return nullptr;
    return qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button) ? button : nullptr;
}

bool isPressKey(const QKeyEvent *key)
{
    // Enter on the keypad comes with the keypad modifier.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

ButtonKeys::ButtonKeys(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(kObjectName)); }

void ButtonKeys::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->findChild<ButtonKeys *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new ButtonKeys(application));
}

void ButtonKeys::uninstall()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        delete application->findChild<ButtonKeys *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isPressKey(static_cast<QKeyEvent *>(event)))
        return false;
    QWidget *focus = QApplication::focusWidget();
    QAbstractButton *button = pressable(focus);
    if (!button)
        return false;
    if (watched == focus) {
        // The button has its say first.
        m_offered = event;
        return false;
    }
    // The button left the key unused: it is now on its way to the widgets
    // around it (a dialog would press its default button instead).
    if (event != m_offered || !watched->isWidgetType() || !static_cast<QWidget *>(watched)->isAncestorOf(focus))
        return false;
    m_offered = nullptr;
    event->accept();
    button->click();
    return true;
}

} // namespace tq
