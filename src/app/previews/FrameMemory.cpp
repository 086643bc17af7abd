#include "FrameMemory.h"

#include <malloc.h>

namespace tq::FrameMemory {

namespace {

// A frame of a full 4K screen is 32 MiB, the most glibc serves from its heap
// instead of mapping it on its own.
constexpr int kLargestHeapBlock = 32 * 1024 * 1024;
// Freed memory at the top of the heap is given back only beyond this: two
// frame copies of that screen.
constexpr int kKeptFreeMemory = 64 * 1024 * 1024;

} // namespace

bool keepFrameBlocks()
{
    static const bool taken = [] {
#if defined(__GLIBC__)
        // Both are set: setting either stops glibc from adapting the other.
        return mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1 && mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory) == 1;
#else
        return false;
#endif
    }();
    return taken;
}

} // namespace tq::FrameMemory
