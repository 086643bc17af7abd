#pragma once

#include <QAccessibleWidget>

class QMenu;
class QToolButton;

namespace tq {

// How assistive technology sees a tool button that opens its menu at once
// (a "+" button with a menu of templates, types or languages): a menu button
// whose one child is its menu, so that the menu and its items are on the
// accessibility tree while it is open, as they are for split buttons.
//
// A button that pops up a menu of its own on a click (rather than holding it
// as the tool button's menu, which would draw an indicator) is one too once
// setMenu() tells which menu that is.
//
// A button whose menu sets one value (a type, a category) exposes it as a
// combo box does: setValue() puts it after the name ("Type: Feature") and in
// the value text, and tells assistive technology when it changes.
//
// install() registers the factory once; from then on every such button is
// described by this class.
class MenuButtonAccessible : public QAccessibleWidget
{
public:
    explicit MenuButtonAccessible(QToolButton *button);

    static void install();
    // The factory: an interface for a tool button with an instant menu,
    // nothing for any other object.
    static QAccessibleInterface *create(const QString &className, QObject *object);
    // Makes sure `button` is described by this class when it opens its menu
    // at once: an interface made before it had its menu is replaced.
    static void adopt(QToolButton *button);
    // Makes `button`, which opens `menu` itself, a menu button.
    static void setMenu(QToolButton *button, QMenu *menu);
    // The menu `button` opens: its own instant menu or the one set above.
    static QMenu *menuOf(const QToolButton *button);
    // The value the button's menu last set; announced when it differs.
    static void setValue(QToolButton *button, const QString &value);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QToolButton *button() const;
    QMenu *menu() const;
};

} // namespace tq
