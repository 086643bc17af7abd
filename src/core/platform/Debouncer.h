#pragma once

#include "DelayedTask.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tq {

// Turns a burst of changes into one delivery of the last value, `seconds`
// after the last change. The first value (setInitial) starts nothing, and a
// change to an equal value is ignored.
//
// The debouncer owns its pending wait: when it is destroyed, a value still
// waiting is delivered at once (an edit made just before an editor closes is
// kept), and nothing runs afterwards.
template<typename T>
class Debouncer
{
public:
    Debouncer(double seconds, std::function<void(const T &)> action)
        : m_seconds(seconds), m_action(std::move(action)), m_context(std::make_unique<QObject>())
    {
    }

    ~Debouncer() { flush(); }

    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    void setInitial(const T &value)
    {
        cancel();
        m_last = value;
    }

    void change(const T &value)
    {
        if (m_last && *m_last == value)
            return;
        m_last = value;
        m_task.cancel();
        m_pending = value;
        m_task = startDelayedTask(m_context.get(), m_seconds, [this]() { deliver(); });
    }

    // Delivers a waiting value now.
    void flush()
    {
        if (m_pending) {
            m_task.cancel();
            deliver();
        }
    }

    // Drops a waiting value.
    void cancel()
    {
        m_task.cancel();
        m_pending.reset();
    }

    bool isPending() const { return m_pending.has_value(); }

private:
    void deliver()
    {
        if (!m_pending)
            return;
        T value = std::move(*m_pending);
        m_pending.reset();
        m_action(value);
    }

    double m_seconds;
    std::function<void(const T &)> m_action;
    std::unique_ptr<QObject> m_context;
    std::optional<T> m_last;
    std::optional<T> m_pending;
    DelayedTask m_task;
};

} // namespace tq
