#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

namespace tq {

class ChangeSignal;

// Handle of one connection to a ChangeSignal. Dropping (destroying or
// resetting) the handle ends the connection; it may outlive the signal.
class Subscription
{
public:
    Subscription() = default;
    ~Subscription() { reset(); }
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;

    void reset();
    bool isConnected() const;

private:
    friend class ChangeSignal;
    struct State;
    Subscription(std::weak_ptr<State> state, quint64 id) : m_state(std::move(state)), m_id(id) {}

    std::weak_ptr<State> m_state;
    quint64 m_id = 0;
};

// The "will change" announcement of one model object: sent before an
// observable field of the object is set. Not copyable (it belongs to the
// identity of its object); single-threaded like the whole model.
class ChangeSignal
{
public:
    ChangeSignal();
    ChangeSignal(const ChangeSignal &) = delete;
    ChangeSignal &operator=(const ChangeSignal &) = delete;

    // Calls `callback` on every send() until the returned handle is dropped.
    [[nodiscard]] Subscription connect(std::function<void()> callback);
    // Calls every connected callback, in the order of connection. A callback
    // that is disconnected during the send is not called afterwards.
    void send() const;
    int connectionCount() const;

private:
    std::shared_ptr<Subscription::State> m_state;
};

struct Subscription::State {
    quint64 nextId = 1;
    std::map<quint64, std::function<void()>> callbacks;
};

} // namespace tq
