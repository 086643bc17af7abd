#include "ReleaseLimitStepper.h"

#include <QLineEdit>

namespace tq {

ReleaseLimitStepper::ReleaseLimitStepper(qint64 limit, QWidget *parent) : QAbstractSpinBox(parent), m_limit(limit)
{
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
    setFocusPolicy(Qt::StrongFocus);
    showLimit();
}

void ReleaseLimitStepper::showLimit()
{
    lineEdit()->setText(m_limit.text());
    update();
}

QAbstractSpinBox::StepEnabled ReleaseLimitStepper::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (m_limit.index() < ReleaseLimit::values().size() - 1)
        enabled |= StepUpEnabled;
    if (m_limit.index() > 0)
        enabled |= StepDownEnabled;
    return enabled;
}

void ReleaseLimitStepper::stepBy(int steps)
{
    bool changed = false;
    for (; steps > 0; --steps)
        changed = m_limit.increment() || changed;
    for (; steps < 0; ++steps)
        changed = m_limit.decrement() || changed;
    if (!changed)
        return;
    showLimit();
    emit limitChanged(m_limit.limit());
}

} // namespace tq
