#include "platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/resource.h>

using namespace tq;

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
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer has an allocator of its own, which keeps freed blocks aside";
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
