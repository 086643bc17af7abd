#include "platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <sys/resource.h>

using namespace tq;

// The sanitizers that replace the C library's allocator with their own:
// clang tells through __has_feature, gcc through its __SANITIZE_*__ macros.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TQ_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TQ_SANITIZER_ALLOCATOR 1
#endif

namespace {

long newPagesSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Takes a block, writes every page of it and frees it, as a large task does
// with its buffers.
void useBlock(std::size_t size)
{
    auto *block = static_cast<volatile char *>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < size; i += 4096)
        block[i] = 1;
    std::free(const_cast<char *>(block));
}

} // namespace

TEST(ProcessMemory, ABlockFreedIsUsedAgainWithoutNewPages)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the setting is the GNU C library's";
#endif
#if defined(TQ_SANITIZER_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer has an allocator of its own, which keeps freed blocks aside";
#endif
    ProcessMemory::keepFreedMemory();
    // Between the C library's default for blocks of their own (128 KiB) and
    // the largest a heap serves.
    constexpr std::size_t size = 16 * 1024 * 1024;
    constexpr long pages = size / 4096;
    useBlock(size);
    const long before = newPagesSoFar();
    useBlock(size);
    EXPECT_LT(newPagesSoFar() - before, pages / 16);
}

TEST(ProcessMemory, ALargeBufferAdvisedIsTakenInHugePages)
{
    // New pages a write to every page of [data, data + size) takes.
    const auto newPagesWriting = [](char *data, std::size_t size) {
        const long before = newPagesSoFar();
        for (std::size_t i = 0; i < size; i += 4096)
            data[i] = 1;
        return newPagesSoFar() - before;
    };
    constexpr std::size_t kHugePage = 2 * 1024 * 1024;

    // Whether the system gives huge pages now, asked directly.
    void *mapped = mmap(nullptr, 3 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char *const aligned =
        reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(mapped) + kHugePage - 1) & ~(kHugePage - 1));
    const bool offered = madvise(aligned, kHugePage, MADV_HUGEPAGE) == 0
                         && newPagesWriting(aligned, kHugePage) < long(kHugePage / 4096) / 2;
    munmap(mapped, 3 * kHugePage);
    if (!offered)
        GTEST_SKIP() << "the system gives no huge pages now";

    // A buffer not aligned itself: its aligned middle comes in huge pages.
    constexpr std::size_t size = 16 * 1024 * 1024;
    char *block = static_cast<char *>(std::aligned_alloc(4096, size + 4096));
    ASSERT_NE(block, nullptr);
    ProcessMemory::adviseHugePages(block + 4096, size);
    const long pages = newPagesWriting(block + 4096, size);
    std::free(block);
    EXPECT_LT(pages, long(size / 4096) / 2);
}
