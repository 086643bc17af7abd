#include "FocusOrder.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace tq::FocusOrder {

namespace {

bool takesTab(const QWidget *widget) { return widget->focusPolicy() & Qt::TabFocus; }

} // namespace

void arrange(const QList<QWidget *> &parts)
{
    QWidget *first = nullptr;
    for (QWidget *part : parts) {
        if (part) {
            first = part;
            break;
        }
    }
    if (!first)
        return;
    // Where each widget of the window stands in the Tab order now.
    QHash<const QWidget *, int> position;
    QWidget *window = first->window();
    int index = 0;
    for (QWidget *widget = window->nextInFocusChain(); widget != window && !position.contains(widget);
         widget = widget->nextInFocusChain())
        position.insert(widget, index++);

    QList<QWidget *> stops;
    QSet<QWidget *> placed;
    for (QWidget *part : parts) {
        if (!part || part->window() != window)
            continue;
        QList<QWidget *> own;
        if (takesTab(part))
            own.append(part);
        for (QWidget *child : part->findChildren<QWidget *>()) {
            if (takesTab(child) && !child->isWindow() && position.contains(child))
                own.append(child);
        }
        std::stable_sort(own.begin(), own.end(),
                         [&](const QWidget *a, const QWidget *b) { return position.value(a) < position.value(b); });
        for (QWidget *widget : std::as_const(own)) {
            if (!placed.contains(widget)) {
                placed.insert(widget);
                stops.append(widget);
            }
        }
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

} // namespace tq::FocusOrder
