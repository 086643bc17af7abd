#include "MenuButtonStyling.h"

#include <QAction>
#include <QMenu>
#include <QStyleOptionMenuItem>

namespace tq {

namespace {
constexpr char kProperty[] = "tqMenuButtonStyling";
}

void MenuButtonStyling::apply(QAction *action)
{
    if (action)
        action->setProperty(kProperty, true);
}

bool MenuButtonStyling::isApplied(const QAction *action)
{
    return action && action->property(kProperty).toBool();
}

QAction *MenuButtonStyling::styledAction(const QWidget *menu, const QStyleOptionMenuItem &option)
{
    const auto *items = qobject_cast<const QMenu *>(menu);
    if (!items || option.menuItemType != QStyleOptionMenuItem::Normal)
        return nullptr;
    // Measuring an item tells only its text (with the shortcut after a tab),
    // not its place, so the text is what finds the action.
    const QString text = option.text.section(QLatin1Char('\t'), 0, 0);
    for (QAction *action : items->actions()) {
        if (isApplied(action) && action->text().section(QLatin1Char('\t'), 0, 0) == text)
            return action;
    }
    return nullptr;
}

} // namespace tq
