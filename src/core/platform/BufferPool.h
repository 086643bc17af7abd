#pragma once

// Kept to this header, so that the template engine, which depends on QtCore
// only, can use it too.

#include "platform/BufferPools.h"

#include <QtGlobal>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tq {

// Large buffers (QByteArray, QString, QList) kept from one run of a task to
// the next: the texts a publishing run fills, and the pieces it writes to
// its files. Memory the system hands out anew costs a page fault every 4 KiB,
// and on virtual machines that can take longer than filling it. The heaps
// keep freed memory too, but each thread in its own, so a run whose parts
// fall to other threads than last time takes new memory again; a buffer
// kept here is used again by whichever thread asks next.
//
// Each use has a pool of its own, named by `Use` (the class that uses it),
// so that buffers of one size are not taken for another. Only buffers given
// back are kept, emptied, under the bound of the set of pools it belongs to
// (BufferPools), which lets them go once they go unused; thread-safe.
template<class Buffer, class Use = void>
class BufferPool final : private BufferPools::Member
{
public:
    // Smaller buffers cost little to make anew and are not kept.
    static constexpr qsizetype kSmallestBytes = 64 * 1024;

    // The pool of the use, for the publishing runs, in the standard set.
    // Never destroyed, so that a long text that outlives it as the process
    // ends still finds it.
    static BufferPool &standard()
    {
        static BufferPool *const pool = new BufferPool(BufferPools::standard());
        return *pool;
    }

    // A pool of `pools`, which outlives it.
    explicit BufferPool(BufferPools &pools) : m_pools(pools) {}

    // Its kept buffers go with it.
    ~BufferPool()
    {
        BufferPools::Dropped dropped; // freed after the lock is let go
        const std::lock_guard<std::mutex> locked(m_pools.m_lock);
        while (!m_byAge.empty()) {
            const quint64 age = m_byAge.begin()->first;
            drop(age, dropped);
            m_pools.forget(age);
        }
    }

    BufferPool(const BufferPool &) = delete;
    BufferPool &operator=(const BufferPool &) = delete;

    // An empty buffer with room for at least `capacity` elements. A long one
    // is a kept one with that room but no more than four times as much, the
    // one that held most before (its memory is written already); a much
    // larger one is left to requests of its size. Else it is a new one, with
    // an eighth more room than asked so that a slightly longer text next
    // time still fits.
    Buffer take(qsizetype capacity)
    {
        if (bytesOf(capacity) >= kSmallestBytes) {
            const std::lock_guard<std::mutex> locked(m_pools.m_lock);
            m_pools.noteUse();
            auto best = m_kept.end();
            for (auto it = m_kept.lower_bound(capacity); it != m_kept.end() && it->first <= 4 * capacity; ++it) {
                if (best == m_kept.end() || it->second.used > best->second.used)
                    best = it;
            }
            if (best != m_kept.end()) {
                m_pools.forget(best->second.age);
                return remove(best);
            }
        }
        Buffer buffer;
        buffer.reserve(bytesOf(capacity) < kSmallestBytes ? capacity : capacity + capacity / 8);
        return buffer;
    }

    // Keeps a buffer for a later take(), emptied first: what a list's
    // elements hold (attributes, and pictures with them) goes now, not when
    // the buffer is taken again. Past the bound, the buffers of the set
    // given longest ago make room for it. Buffers shared with others, too
    // small to be worth keeping, or larger than the bound are left to the
    // caller. `written` tells how much of its room was written, when more
    // than it holds now.
    void give(Buffer &&buffer, qsizetype written = 0)
    {
        const qsizetype capacity = buffer.capacity();
        if (bytesOf(capacity) < kSmallestBytes || bytesOf(capacity) > m_pools.mostBytes() || !buffer.isDetached())
            return;
        const qsizetype used = std::max(buffer.size(), written);
        buffer.resize(0); // keeps the room
        BufferPools::Dropped dropped; // freed after the lock is let go
        bool startWaiting = false;
        {
            const std::lock_guard<std::mutex> locked(m_pools.m_lock);
            m_pools.makeRoom(bytesOf(capacity), dropped);
            const quint64 age = m_pools.keep(this, bytesOf(capacity));
            const auto kept = m_kept.emplace(capacity, Kept{std::move(buffer), used, age});
            m_byAge.emplace(age, kept);
            m_keptBytes += bytesOf(capacity);
            startWaiting = m_pools.claimWaiting();
        }
        if (startWaiting)
            m_pools.startWaiting();
    }

    // Moves what `buffer` holds into a buffer with room for at least
    // `capacity` elements, taken as take() does, and keeps the one it
    // leaves: for a long text that has to grow.
    void grow(Buffer &buffer, qsizetype capacity)
    {
        Buffer room = take(capacity);
        room.append(std::move(buffer)); // a list's elements are moved, not shared again
        std::swap(buffer, room);
        give(std::move(room));
    }

    // give() for each buffer of a list, which is left empty.
    template<class List>
    void giveAll(List &&buffers)
    {
        for (Buffer &buffer : buffers)
            give(std::move(buffer));
        buffers.clear();
    }

    // The memory of the buffers this pool keeps now, in bytes.
    qsizetype keptBytes() const
    {
        const std::lock_guard<std::mutex> locked(m_pools.m_lock);
        return m_keptBytes;
    }

private:
    struct Kept {
        Buffer buffer;
        qsizetype used; // elements it held when given back
        quint64 age;
    };
    using Entries = std::multimap<qsizetype, Kept>; // by capacity

    static qsizetype bytesOf(qsizetype capacity) { return capacity * qsizetype(sizeof(typename Buffer::value_type)); }

    // Takes a kept buffer out; the lock is held.
    Buffer remove(typename Entries::iterator entry)
    {
        Buffer buffer = std::move(entry->second.buffer);
        m_keptBytes -= bytesOf(entry->first);
        m_byAge.erase(entry->second.age);
        m_kept.erase(entry);
        return buffer;
    }

    void drop(quint64 age, BufferPools::Dropped &dropped) override
    {
        dropped.push_back(std::make_shared<const Buffer>(remove(m_byAge.at(age))));
    }

    BufferPools &m_pools;
    // The rest is guarded by the lock of the set.
    Entries m_kept;
    std::map<quint64, typename Entries::iterator> m_byAge;
    qsizetype m_keptBytes = 0;
};

} // namespace tq
