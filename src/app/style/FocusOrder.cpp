#include "FocusOrder.h"

#include <QHash>
#include <QLayout>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace tq::FocusOrder {

namespace {

bool takesTab(const QWidget *widget) { return widget->focusPolicy() & Qt::TabFocus; }

// A control Tab stops at: Tab passes over a widget that hands its focus on to
// another (its focus proxy).
bool isStop(const QWidget *widget) { return takesTab(widget) && !widget->focusProxy() && !widget->isWindow(); }

void collectLaidOut(const QLayout *layout, const QWidget *holder, QList<QWidget *> &widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            if (widget->parentWidget() == holder)
                widgets.append(widget);
        } else if (const QLayout *inner = item->layout()) {
            collectLaidOut(inner, holder, widgets);
        }
    }
}

// The widgets `holder` holds, in the order they are read.
QList<QWidget *> heldInReadingOrder(const QWidget *holder)
{
    QList<QWidget *> held;
    if (const QLayout *layout = holder->layout())
        collectLaidOut(layout, holder, held);
    const QSet<QWidget *> laidOut(held.cbegin(), held.cend());
    QList<QWidget *> loose;
    for (QObject *child : holder->children()) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        if (!widget->isWindow() && !laidOut.contains(widget))
            loose.append(widget);
    }
    const bool rightToLeft = holder->layoutDirection() == Qt::RightToLeft;
    std::stable_sort(loose.begin(), loose.end(), [rightToLeft](const QWidget *a, const QWidget *b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return rightToLeft ? a->x() > b->x() : a->x() < b->x();
    });
    held.append(loose);
    return held;
}

void collectStops(QWidget *widget, QList<QWidget *> &stops)
{
    if (isStop(widget))
        stops.append(widget);
    for (QWidget *held : heldInReadingOrder(widget))
        collectStops(held, stops);
}

// The control outside `root` that Tab reaches just before the first of
// `stops` in the window's present order; null when there is none.
QWidget *controlBefore(const QWidget *root, const QList<QWidget *> &stops)
{
    const QSet<const QWidget *> own(stops.cbegin(), stops.cend());
    QWidget *window = root->window();
    QWidget *first = nullptr;
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (own.contains(widget)) {
            first = widget;
            break;
        }
    }
    if (!first)
        return nullptr;
    for (QWidget *widget = first->previousInFocusChain(); widget && widget != window && widget != first;
         widget = widget->previousInFocusChain()) {
        if (isStop(widget) && widget != root && !root->isAncestorOf(widget))
            return widget;
    }
    return nullptr;
}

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

void followReading(QWidget *root)
{
    if (!root)
        return;
    QList<QWidget *> stops;
    collectStops(root, stops);
    if (stops.isEmpty())
        return;
    if (!root->isWindow()) {
        if (QWidget *before = controlBefore(root, stops))
            stops.prepend(before);
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

} // namespace tq::FocusOrder
