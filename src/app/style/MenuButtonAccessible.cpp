#include "MenuButtonAccessible.h"

#include "ControlStyle.h"

#include <QCoreApplication>
#include <QMenu>
#include <QToolButton>

namespace tq {

namespace {

constexpr char kMenuProperty[] = "tqMenuButtonMenu";
constexpr char kValueProperty[] = "tqMenuButtonValue";

// A tool button that opens a menu at once, its own or one it pops up itself.
bool opensMenu(const QToolButton *button)
{
    return button && MenuButtonAccessible::menuOf(button);
}

} // namespace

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
    if (opensMenu(button))
        return new MenuButtonAccessible(button);
    return nullptr;
}

void MenuButtonAccessible::adopt(QToolButton *button)
{
    if (!opensMenu(button))
        return;
    QAccessibleInterface *current = QAccessible::queryAccessibleInterface(button);
    if (current && !dynamic_cast<MenuButtonAccessible *>(current)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
        QAccessible::queryAccessibleInterface(button);
    }
}

void MenuButtonAccessible::setMenu(QToolButton *button, QMenu *menu)
{
    button->setProperty(kMenuProperty, QVariant::fromValue(static_cast<QObject *>(menu)));
    if (menu) {
        QObject::connect(menu, &QObject::destroyed, button,
                         [button]() { button->setProperty(kMenuProperty, QVariant()); });
    }
    install();
    // Setting its name or tooltip may have made its interface already.
    adopt(button);
}

QMenu *MenuButtonAccessible::menuOf(const QToolButton *button)
{
    if (button->menu() && button->popupMode() == QToolButton::InstantPopup)
        return button->menu();
    const QVariant set = button->property(kMenuProperty);
    return set.isValid() ? qobject_cast<QMenu *>(set.value<QObject *>()) : nullptr;
}

void MenuButtonAccessible::setValue(QToolButton *button, const QString &value)
{
    const QVariant old = button->property(kValueProperty);
    if (old.isValid() && old.toString() == value)
        return;
    button->setProperty(kValueProperty, value);
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent named(button, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleValueChangeEvent changed(button, value);
    QAccessible::updateAccessibility(&changed);
}

QToolButton *MenuButtonAccessible::button() const { return static_cast<QToolButton *>(widget()); }

QMenu *MenuButtonAccessible::menu() const { return menuOf(button()); }

QAccessible::Role MenuButtonAccessible::role() const { return QAccessible::ButtonMenu; }

QAccessible::State MenuButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = menu() != nullptr;
    state.pressed = button()->isDown();
    state.expanded = menu() && menu()->isVisible();
    state.expandable = true;
    return state;
}

QString MenuButtonAccessible::text(QAccessible::Text t) const
{
    const QVariant value = button()->property(kValueProperty);
    if (t == QAccessible::Value)
        return value.toString();
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name) {
        if (text.isEmpty()) {
            text = button()->text();
            text.remove(QLatin1Char('&'));
        }
        if (text.isEmpty())
            text = ControlStyle::nameFromToolTip(button()->toolTip());
        // Read as a combo box is on this platform: the name says the value.
        if (value.isValid())
            text = QCoreApplication::translate("tq::MenuButtonAccessible", "%1: %2").arg(text, value.toString());
    }
    return text;
}

int MenuButtonAccessible::childCount() const { return menu() ? 1 : 0; }

QAccessibleInterface *MenuButtonAccessible::child(int index) const
{
    if (index == 0 && menu())
        return QAccessible::queryAccessibleInterface(menu());
    return nullptr;
}

int MenuButtonAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return child && menu() && child->object() == menu() ? 0 : -1;
}

QStringList MenuButtonAccessible::actionNames() const
{
    return button()->isEnabled() && menu() ? QStringList{showMenuAction()} : QStringList();
}

void MenuButtonAccessible::doAction(const QString &actionName)
{
    // The menu runs its own event loop: open it after the request returns,
    // so the assistive technology that asked is not kept waiting. A button
    // that pops its menu up itself does so on a click.
    if (actionName != showMenuAction() || !button()->isEnabled() || !menu())
        return;
    if (button()->menu())
        QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(button(), &QToolButton::click, Qt::QueuedConnection);
}

} // namespace tq
