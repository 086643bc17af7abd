#include "FocusRing.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>

namespace tq {

FocusRing::FocusRing()
{
    setObjectName(QStringLiteral("focusRing"));
}

QWidget *FocusRing::target(QWidget *focus)
{
    if (!focus || focus->isWindow())
        return nullptr;
    QWidget *parent = focus->parentWidget();
    if (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent))
        return parent->isWindow() ? nullptr : parent;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent); area && area->viewport() == focus)
        return area->isWindow() ? nullptr : area;
    return focus;
}

void FocusRing::follow(QWidget *focus)
{
    setWidget(target(focus));
}

} // namespace tq
