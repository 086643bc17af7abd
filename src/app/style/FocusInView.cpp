#include "FocusInView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>

#include <algorithm>

namespace tq {

namespace {

constexpr char kObjectName[] = "tqFocusInView";

} // namespace

FocusInView::FocusInView(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(kObjectName)); }

void FocusInView::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->findChild<FocusInView *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new FocusInView(application));
}

void FocusInView::uninstall()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        delete application->findChild<FocusInView *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

void FocusInView::reveal(QWidget *widget)
{
    for (QWidget *at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(at);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        // A margin as wide as the area allows keeps a little of what is
        // around the control in sight, as Qt does for Tab inside the area.
        const QSize room = area->viewport()->size() - widget->size();
        area->ensureWidgetVisible(widget, std::clamp(room.width() / 2, 0, 50), std::clamp(room.height() / 2, 0, 50));
    }
}

bool FocusInView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize) && m_followed && watched->isWidgetType()) {
        follow(static_cast<QWidget *>(watched));
        return false;
    }
    if (type != QEvent::FocusIn || !watched->isWidgetType())
        return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    auto *widget = static_cast<QWidget *>(watched);
    if (reason == Qt::MouseFocusReason) {
        m_followed = nullptr;
        return false;
    }
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return false;
    if (widget == QApplication::focusWidget()) {
        m_followed = widget;
        reveal(widget);
    }
    return false;
}

void FocusInView::follow(const QWidget *moved)
{
    QWidget *followed = m_followed;
    if (followed != QApplication::focusWidget() || moved->isWindow()
        || (moved != followed && !moved->isAncestorOf(followed)))
        return;
    // What a scroll area scrolls moves when it scrolls.
    const QWidget *holder = moved->parentWidget();
    const auto *area = holder ? qobject_cast<const QAbstractScrollArea *>(holder->parentWidget()) : nullptr;
    if (area && area->viewport() == holder)
        return;
    reveal(followed);
}

} // namespace tq
