/*
 * Hands out raw memory for the codec's large tables. Requests of at least half a huge page are
 * rounded up to whole 2 MiB pages, aligned to them and advised for huge-page backing. Smaller ones
 * come from malloc, and both kinds are released with free.
 */
#include "archive/LargeBlockAllocator.h"

#include "platform/ProcessMemory.h"

#include <cstdint>
#include <cstdlib>

namespace tq::archive::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void *allocateBlock(std::size_t bytes)
{
    void *block = nullptr;
    if (bytes >= kHugePage / 2) {
        if (bytes > SIZE_MAX - kHugePage)
            throw std::bad_alloc();
        const std::size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        block = std::aligned_alloc(kHugePage, rounded);
        if (block)
            ProcessMemory::adviseHugePages(block, rounded);
    } else {
        block = std::malloc(bytes == 0 ? 1 : bytes);
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}

void releaseBlock(void *block)
{
    std::free(block);
}

} // namespace tq::archive::detail
