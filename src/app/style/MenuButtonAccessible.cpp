#include "MenuButtonAccessible.h"

#include "ControlStyle.h"

#include <QMenu>
#include <QToolButton>

namespace tq {

MenuButtonAccessible::MenuButtonAccessible(QToolButton *button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

void MenuButtonAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&MenuButtonAccessible::create);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *MenuButtonAccessible::create(const QString &, QObject *object)
{
    auto *button = qobject_cast<QToolButton *>(object);
    if (button && button->menu() && button->popupMode() == QToolButton::InstantPopup)
        return new MenuButtonAccessible(button);
    return nullptr;
}

void MenuButtonAccessible::adopt(QToolButton *button)
{
    if (!button || !button->menu() || button->popupMode() != QToolButton::InstantPopup)
        return;
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(button);
    if (current && !dynamic_cast<MenuButtonAccessible *>(current)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
        QAccessible::queryAccessibleInterface(button);
    }
}

QToolButton *MenuButtonAccessible::button() const { return static_cast<QToolButton *>(widget()); }

QAccessible::Role MenuButtonAccessible::role() const { return QAccessible::ButtonMenu; }

QAccessible::State MenuButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = button()->menu() != nullptr;
    state.pressed = button()->isDown();
    state.expanded = button()->menu() && button()->menu()->isVisible();
    state.expandable = true;
    return state;
}

QString MenuButtonAccessible::text(QAccessible::Text t) const
{
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty()) {
        text = button()->text();
        text.remove(QLatin1Char('&'));
        if (text.isEmpty())
            text = ControlStyle::nameFromToolTip(button()->toolTip());
    }
    return text;
}

int MenuButtonAccessible::childCount() const { return button()->menu() ? 1 : 0; }

QAccessibleInterface *MenuButtonAccessible::child(int index) const
{
    if (index == 0 && button()->menu())
        return QAccessible::queryAccessibleInterface(button()->menu());
    return nullptr;
}

int MenuButtonAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return child && button()->menu() && child->object() == button()->menu() ? 0 : -1;
}

QStringList MenuButtonAccessible::actionNames() const
{
    return button()->isEnabled() && button()->menu() ? QStringList{showMenuAction()} : QStringList();
}

void MenuButtonAccessible::doAction(const QString &actionName)
{
    // The menu runs its own event loop: open it after the request returns,
    // so the assistive technology that asked is not kept waiting.
    if (actionName == showMenuAction() && button()->isEnabled() && button()->menu())
        QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
}

} // namespace tq
