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

// A widget that hands its focus on to another (a tab widget to its tab bar,
// a web view to the widget that shows its page). Tab that reaches one goes on
// to its proxy, so it needs its own place too: left where earlier moves put
// it, it would send Tab back to its proxy from there.
bool isRelay(const QWidget *widget)
{
    const QWidget *proxy = widget->focusProxy();
    if (!proxy || widget->isWindow())
        return false;
    while (proxy->focusProxy())
        proxy = proxy->focusProxy();
    return takesTab(proxy);
}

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

// The stops and relays in and under `widget`, in the order they are read,
// and with each relay every widget it holds: Qt keeps a relay in front of
// the widgets it holds (when it is given its proxy, it moves there), so they
// go with it. Qt also moves a relay that its proxy's branch follows at once
// behind that branch; a widget of the relay's own that takes no focus, put
// between them, keeps it in front, as Qt makes a tab widget.
void collectPlaces(QWidget *widget, QList<QWidget *> &places, QSet<QWidget *> &placed, bool inRelay = false)
{
    const bool relay = isRelay(widget);
    if ((inRelay || relay || isStop(widget)) && !placed.contains(widget)) {
        places.append(widget);
        placed.insert(widget);
    }
    const QList<QWidget *> held = heldInReadingOrder(widget);
    if (relay) {
        const QWidget *proxy = widget->focusProxy();
        for (QWidget *spacer : held) {
            if (spacer != proxy && !spacer->isAncestorOf(proxy) && spacer->focusPolicy() == Qt::NoFocus
                && !spacer->focusProxy()) {
                places.append(spacer);
                placed.insert(spacer);
                break;
            }
        }
    }
    for (QWidget *each : held)
        collectPlaces(each, places, placed, inRelay || relay);
}

// Links `places` one after the other in the window's Tab order. Qt links a
// relay's proxy in its place and passes over a widget that takes no focus,
// so while they are linked, relays and the widgets they hold are plain
// stops. A relay linked in front of the widgets it holds keeps Tab that
// reaches it on its way: Qt passes over a relay whose proxy it has just left
// backwards.
void link(const QList<QWidget *> &places)
{
    bool holds = true;
    for (qsizetype i = 1; i < places.size() && holds; ++i)
        holds = places.at(i - 1)->nextInFocusChain() == places.at(i);
    if (holds)
        return;
    struct Kept {
        QWidget *widget;
        QWidget *proxy;
        Qt::FocusPolicy policy;
    };
    QList<Kept> kept;
    for (QWidget *place : places) {
        QWidget *proxy = place->focusProxy();
        if (!proxy && place->focusPolicy() != Qt::NoFocus)
            continue;
        kept.append({place, proxy, place->focusPolicy()});
        place->setFocusProxy(nullptr);
        place->setFocusPolicy(Qt::TabFocus);
    }
    for (qsizetype i = 1; i < places.size(); ++i)
        QWidget::setTabOrder(places.at(i - 1), places.at(i));
    for (const Kept &k : std::as_const(kept)) {
        k.widget->setFocusPolicy(k.policy);
        if (k.proxy)
            k.widget->setFocusProxy(k.proxy);
    }
}

// The control outside `root` that Tab reaches just before the first of
// root's stops in the window's present order; null when there is none. Its
// relays may stand anywhere until they are linked, so they do not count.
QWidget *controlBefore(const QWidget *root, const QList<QWidget *> &places)
{
    QSet<const QWidget *> own;
    for (const QWidget *place : places) {
        if (isStop(place))
            own.insert(place);
    }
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
    QList<QWidget *> places;
    QSet<QWidget *> placed;
    collectPlaces(root, places, placed);
    if (places.isEmpty())
        return;
    if (!root->isWindow()) {
        if (QWidget *before = controlBefore(root, places))
            places.prepend(before);
    }
    link(places);
}

} // namespace tq::FocusOrder
