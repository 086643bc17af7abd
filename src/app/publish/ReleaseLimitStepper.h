#pragma once

#include "publish/ReleaseLimit.h"

#include <QAbstractSpinBox>

namespace tq {

// The release-limit stepper: up and down arrows that step through the
// limits of ReleaseLimit, showing the current one ("All" for every release).
class ReleaseLimitStepper : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit ReleaseLimitStepper(qint64 limit, QWidget *parent = nullptr);

    qint64 limit() const { return m_limit.limit(); }
    QString text() const { return m_limit.text(); }

    void stepBy(int steps) override;

signals:
    // The user stepped to another limit.
    void limitChanged(qint64 limit);

protected:
    StepEnabled stepEnabled() const override;

private:
    void showLimit();

    ReleaseLimit m_limit;
};

} // namespace tq
