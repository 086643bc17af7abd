#include "ChangeSignal.h"

#include <vector>

namespace tq {

Subscription::Subscription(Subscription &&other) noexcept
    : m_state(std::move(other.m_state)), m_id(other.m_id)
{
    other.m_id = 0;
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void Subscription::reset()
{
    if (auto state = m_state.lock())
        state->callbacks.erase(m_id);
    m_state.reset();
    m_id = 0;
}

bool Subscription::isConnected() const
{
    auto state = m_state.lock();
    return state && state->callbacks.count(m_id) > 0;
}

// The state is made with the first connection: most model objects (and every
// copy a snapshot makes) are never watched.
ChangeSignal::ChangeSignal() = default;

Subscription ChangeSignal::connect(std::function<void()> callback)
{
    if (!m_state)
        m_state = std::make_shared<Subscription::State>();
    const quint64 id = m_state->nextId++;
    m_state->callbacks.emplace(id, std::move(callback));
    return Subscription(m_state, id);
}

void ChangeSignal::send() const
{
    // Keep the state alive while callbacks run, and look each one up again so
    // that a callback may drop its own or another connection.
    const auto state = m_state;
    if (!state)
        return;
    std::vector<quint64> ids;
    ids.reserve(state->callbacks.size());
    for (const auto &entry : state->callbacks)
        ids.push_back(entry.first);
    for (quint64 id : ids) {
        auto it = state->callbacks.find(id);
        if (it == state->callbacks.end())
            continue;
        auto callback = it->second; // a copy: the callback may erase itself
        callback();
    }
}

int ChangeSignal::connectionCount() const { return m_state ? int(m_state->callbacks.size()) : 0; }

} // namespace tq
