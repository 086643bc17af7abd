#pragma once

// Internal to the codec: memory for the large, short-lived tables of one
// write. Filling tens of megabytes of fresh memory costs a page fault every
// 4 KiB, which on virtual machines can take longer than the writing itself;
// where the system offers it, blocks of a megabyte and more are aligned to
// huge pages and asked to be backed by them.

#include <cstddef>
#include <new>
#include <vector>

namespace tq::archive::detail {

// A block of at least bytes, released with releaseBlock; throws
// std::bad_alloc when there is no memory.
void *allocateBlock(std::size_t bytes);
void releaseBlock(void *block);

// The same for containers: std::vector<T, LargeBlockAllocator<T>>.
template<class T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template<class U>
    LargeBlockAllocator(const LargeBlockAllocator<U> &)
    {
    }

    T *allocate(std::size_t count) { return static_cast<T *>(allocateBlock(count * sizeof(T))); }
    void deallocate(T *block, std::size_t) { releaseBlock(block); }

    template<class U>
    bool operator==(const LargeBlockAllocator<U> &) const
    {
        return true;
    }
};

template<class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

} // namespace tq::archive::detail
