#pragma once

// Kept to this header, as BufferPool.h is, so that the template engine,
// which depends on QtCore only, can use it too.

#include "platform/ProcessMemory.h"

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tq {

// The memory that a set of buffer pools (BufferPool) keeps, together: one
// bound for all of them, past which the buffers given longest ago, in
// whichever pool, go first. Kept buffers are worth their memory only while
// runs come one after the other, so it is all let go, and given back to the
// system, once no pool was used for a while (the idle delay), or when asked
// (the last document closed).
//
// While buffers are kept, a thread of the pools waits for them to go
// unused; it lets them go and ends, so that an idle process keeps neither
// the memory nor the thread, and nothing wakes it. Thread-safe; the pools
// share the lock of their set.
class BufferPools
{
public:
    using Clock = std::chrono::steady_clock;

    // The bound of the standard pools together: what a publishing run of a
    // very large changelog (2,000 releases, every target) takes again, with
    // room to spare.
    static constexpr qsizetype kStandardMostBytes = qsizetype(128) << 20;
    // How long the standard pools keep memory that no run has used.
    static constexpr std::chrono::seconds kStandardIdleDelay{10};

    // The pools of publishing and the fillings. Never destroyed, so that a
    // long text that outlives it as the process ends still finds it.
    static BufferPools &standard()
    {
        static BufferPools *const pools = new BufferPools(kStandardMostBytes, kStandardIdleDelay);
        return *pools;
    }

    // Pools that keep up to `mostBytes` together and let it go once unused
    // for `idleDelay`, by the time `now` tells.
    explicit BufferPools(qsizetype mostBytes, Clock::duration idleDelay = kStandardIdleDelay,
                         std::function<Clock::time_point()> now = &Clock::now)
        : m_mostBytes(mostBytes), m_idleDelay(idleDelay), m_now(std::move(now)), m_lastUse(m_now())
    {
    }

    // Ends the waiting of its thread. Its pools are gone already.
    ~BufferPools()
    {
        std::unique_lock locked(m_lock);
        m_stopping = true;
        m_changed.notify_all();
        m_changed.wait(locked, [this] { return !m_waiting; });
    }

    BufferPools(const BufferPools &) = delete;
    BufferPools &operator=(const BufferPools &) = delete;

    qsizetype mostBytes() const { return m_mostBytes; }

    // The memory of the buffers its pools keep now, in bytes.
    qsizetype keptBytes() const
    {
        const std::lock_guard locked(m_lock);
        return m_keptBytes;
    }

    // Whether its thread waits for the pools to go unused, or lets them go.
    bool isWaiting() const
    {
        const std::lock_guard locked(m_lock);
        return m_waiting;
    }

    // Frees every buffer its pools keep, and has the heaps give the memory
    // they keep free, those buffers' included, back to the system.
    void letGo()
    {
        Dropped dropped;
        {
            const std::lock_guard locked(m_lock);
            dropAll(dropped);
        }
        ProcessMemory::giveFreedMemoryBack([&dropped] { dropped.clear(); });
    }

    // letGo(), when no pool was used for the idle delay; true when it let
    // go. Its thread does so as the delay ends.
    bool letGoIfIdle()
    {
        {
            const std::lock_guard locked(m_lock);
            if (m_now() - m_lastUse < m_idleDelay)
                return false;
        }
        letGo();
        return true;
    }

private:
    template<class Buffer, class Use>
    friend class BufferPool;

    // Buffers taken out of the pools, freed when this goes: after the lock
    // is let go.
    using Dropped = std::vector<std::shared_ptr<const void>>;

    // One pool, as its set sees it.
    class Member
    {
    public:
        // Moves its buffer kept at `age` into `dropped`; the lock is held.
        virtual void drop(quint64 age, Dropped &dropped) = 0;

    protected:
        ~Member() = default;
    };

    // The calls of the pools; the lock is held.

    // A pool was asked for a large buffer, or given one.
    void noteUse() { m_lastUse = m_now(); }

    // Makes room for `bytes` more under the bound, dropping the buffers given
    // longest ago.
    void makeRoom(qsizetype bytes, Dropped &dropped)
    {
        while (m_keptBytes + bytes > m_mostBytes && !m_byAge.empty())
            dropOldest(dropped);
    }

    // Notes a buffer of `bytes` that `member` keeps from now on; its age.
    quint64 keep(Member *member, qsizetype bytes)
    {
        noteUse();
        const quint64 age = m_nextAge++;
        m_byAge.emplace(age, Kept{member, bytes});
        m_keptBytes += bytes;
        return age;
    }

    // Whether a pool that keeps a buffer now has to startWaiting(), once it
    // has let the lock go: no thread waits yet.
    bool claimWaiting()
    {
        if (m_waiting || m_stopping)
            return false;
        m_waiting = true;
        return true;
    }

    // Notes that the buffer kept at `age` is no longer.
    void forget(quint64 age)
    {
        const auto kept = m_byAge.find(age);
        m_keptBytes -= kept->second.bytes;
        m_byAge.erase(kept);
    }

    // Starts the thread that waits; the lock is not held.
    void startWaiting()
    {
        try {
            std::thread([this] { waitUntilIdle(); }).detach();
        } catch (const std::system_error &) {
            // Without it the memory stays kept until asked for.
            const std::lock_guard locked(m_lock);
            m_waiting = false;
            m_changed.notify_all();
        }
    }

    // The thread that waits: lets go once the pools went unused for the idle
    // delay, and ends when they keep nothing any more.
    void waitUntilIdle()
    {
        std::unique_lock locked(m_lock);
        while (!m_stopping && !m_byAge.empty()) {
            const Clock::duration left = m_lastUse + m_idleDelay - m_now();
            if (left > Clock::duration::zero()) {
                m_changed.wait_for(locked, left);
                continue;
            }
            Dropped dropped;
            dropAll(dropped);
            locked.unlock();
            ProcessMemory::giveFreedMemoryBack([&dropped] { dropped.clear(); });
            locked.lock();
        }
        m_waiting = false;
        m_changed.notify_all();
    }

    // Drops the buffer given longest ago; the lock is held.
    void dropOldest(Dropped &dropped)
    {
        const auto oldest = m_byAge.begin();
        oldest->second.member->drop(oldest->first, dropped);
        forget(oldest->first);
    }

    // Drops every kept buffer; the lock is held.
    void dropAll(Dropped &dropped)
    {
        while (!m_byAge.empty())
            dropOldest(dropped);
        m_changed.notify_all();
    }

    struct Kept {
        Member *member;
        qsizetype bytes;
    };

    const qsizetype m_mostBytes;
    const Clock::duration m_idleDelay;
    const std::function<Clock::time_point()> m_now;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<quint64, Kept> m_byAge; // every kept buffer, by the order given
    quint64 m_nextAge = 0;
    qsizetype m_keptBytes = 0;
    Clock::time_point m_lastUse;
    bool m_waiting = false;
    bool m_stopping = false;
};

} // namespace tq
