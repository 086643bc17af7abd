#include "ProcessMemory.h"

#include <cstdlib> // tells which C library this is

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tq::ProcessMemory {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Fixing either setting stops the C library from adjusting both as it
    // goes, so both are set: the largest block a heap serves (32 MiB is the
    // most it allows), and how much free memory a heap keeps.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    detail::keptFreeEnd = 64 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, detail::keptFreeEnd);
#endif
}

void adviseHugePages(const void *data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (address + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (address + size) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace tq::ProcessMemory
