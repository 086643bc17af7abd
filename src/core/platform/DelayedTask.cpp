#include "DelayedTask.h"

#include "Logger.h"

#include <QDeadlineTimer>

#include <cmath>
#include <limits>

namespace tq {

namespace {

constexpr qint64 kMaxTimerSlice = std::numeric_limits<int>::max();

// A QTimer takes at most INT_MAX milliseconds, so longer waits are made of
// slices that end at one deadline.
void armSlice(QTimer *timer, const QDeadlineTimer &deadline)
{
    const qint64 remaining = deadline.remainingTime();
    timer->start(static_cast<int>(std::clamp<qint64>(remaining, 0, kMaxTimerSlice)));
}

} // namespace

void DelayedTask::cancel()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer.clear();
    }
}

bool DelayedTask::isPending() const { return m_timer && m_timer->isActive(); }

DelayedTask startDelayedTask(QObject *owner, double seconds, std::function<void()> action)
{
    // Nanoseconds must fit an unsigned 64-bit number, as the delay is measured in them.
    constexpr double kMaxSeconds = 18446744073.709551615;
    if (!owner || !std::isfinite(seconds) || seconds < 0 || seconds >= kMaxSeconds) {
        Logger::global().error(QStringLiteral("🛑 Delayed task rejected: delay of %1 seconds is out of range").arg(seconds));
        return {};
    }

    const auto milliseconds = static_cast<qint64>(std::ceil(seconds * 1000.0));
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);

    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, action = std::move(action)]() {
        if (deadline.remainingTime() > 0) {
            armSlice(timer, deadline);
            return;
        }
        // Delete before running, so cancelling from inside the action is harmless.
        timer->deleteLater();
        action();
    });
    armSlice(timer, deadline);
    return DelayedTask(timer);
}

} // namespace tq
