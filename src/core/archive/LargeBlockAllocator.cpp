#include "archive/LargeBlockAllocator.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tq::archive::detail {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void adviseHugePages(void *data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (address + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const std::uintptr_t end = (address + size) & ~std::uintptr_t(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

void *allocateBlock(std::size_t bytes)
{
    void *block = nullptr;
    if (bytes >= kHugePage / 2) {
        if (bytes > SIZE_MAX - kHugePage)
            throw std::bad_alloc();
        const std::size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        block = std::aligned_alloc(kHugePage, rounded);
        if (block)
            adviseHugePages(block, rounded);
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
