#pragma once

// Kept to this header, as BufferPool.h is, so that the template engine,
// which depends on QtCore only, can use it too.

#include <QtGlobal>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tq {

// The memory that a set of buffer pools (BufferPool) keeps, together: one
// bound for all of them, past which the buffers given longest ago, in
// whichever pool, go first. Thread-safe; the pools share the lock of their
// set.
class BufferPools
{
public:
    // The bound of the standard pools together: what a publishing run of a
    // very large changelog (2,000 releases, every target) takes again, with
    // room to spare.
    static constexpr qsizetype kStandardMostBytes = qsizetype(128) << 20;

    // The pools of publishing and the fillings. Never destroyed, so that a
    // long text that outlives it as the process ends still finds it.
    static BufferPools &standard()
    {
        static BufferPools *const pools = new BufferPools(kStandardMostBytes);
        return *pools;
    }

    // Pools that keep up to `mostBytes` together.
    explicit BufferPools(qsizetype mostBytes) : m_mostBytes(mostBytes) {}

    BufferPools(const BufferPools &) = delete;
    BufferPools &operator=(const BufferPools &) = delete;

    qsizetype mostBytes() const { return m_mostBytes; }

    // The memory of the buffers its pools keep now, in bytes.
    qsizetype keptBytes() const
    {
        const std::lock_guard locked(m_lock);
        return m_keptBytes;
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

    // Makes room for `bytes` more under the bound, dropping the buffers given
    // longest ago.
    void makeRoom(qsizetype bytes, Dropped &dropped)
    {
        while (m_keptBytes + bytes > m_mostBytes && !m_byAge.empty()) {
            const auto oldest = m_byAge.begin();
            oldest->second.member->drop(oldest->first, dropped);
            forget(oldest->first);
        }
    }

    // Notes a buffer of `bytes` that `member` keeps from now on; its age.
    quint64 keep(Member *member, qsizetype bytes)
    {
        const quint64 age = m_nextAge++;
        m_byAge.emplace(age, Kept{member, bytes});
        m_keptBytes += bytes;
        return age;
    }

    // Notes that the buffer kept at `age` is no longer.
    void forget(quint64 age)
    {
        const auto kept = m_byAge.find(age);
        m_keptBytes -= kept->second.bytes;
        m_byAge.erase(kept);
    }

    struct Kept {
        Member *member;
        qsizetype bytes;
    };

    const qsizetype m_mostBytes;
    mutable std::mutex m_lock;
    std::map<quint64, Kept> m_byAge; // every kept buffer, by the order given
    quint64 m_nextAge = 0;
    qsizetype m_keptBytes = 0;
};

} // namespace tq
