#pragma once

#include <QPointer>
#include <QTimer>

#include <functional>

class QObject;

namespace tq {

// Handle of a task started with startDelayedTask. Its only use is to cancel
// the task while it still waits; a copy refers to the same task.
class DelayedTask
{
public:
    DelayedTask() = default;

    // Skips the action when it has not run yet. Cancelling a task that ran or
    // that was never started does nothing.
    void cancel();
    bool isPending() const;

private:
    friend DelayedTask startDelayedTask(QObject *, double, std::function<void()>);
    explicit DelayedTask(QTimer *timer) : m_timer(timer) {}

    QPointer<QTimer> m_timer;
};

// Runs `action` once on the owner's thread (the main thread for every caller
// here) after `seconds`, unless the task is cancelled first or `owner` is
// destroyed first: the wait belongs to the owner and dies with it. The delay
// must be finite and not negative; any other delay runs nothing and logs an
// error. A delay of 0 runs the action on the next turn of the event loop.
DelayedTask startDelayedTask(QObject *owner, double seconds, std::function<void()> action);

} // namespace tq
