#include "platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <thread>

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

// The resident memory of the process, in KiB.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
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

// A block freed while the heaps give their free memory back leaves the
// process, also from the heap of a thread that lives on (as the helpers of
// large tasks do), whose free end stays otherwise.
TEST(ProcessMemory, ABlockFreedWhileGivingBackLeavesTheProcess)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the setting is the GNU C library's";
#endif
#if defined(TQ_SANITIZER_ALLOCATOR)
    GTEST_SKIP() << "the sanitizer has an allocator of its own";
#endif
    ProcessMemory::keepFreedMemory();
    constexpr std::size_t size = 16 * 1024 * 1024;
    std::promise<char *> taken;
    std::promise<void> released;
    std::thread helper([&] {
        auto *block = static_cast<char *>(std::malloc(size));
        for (std::size_t i = 0; block && i < size; i += 4096)
            block[i] = 1;
        taken.set_value(block);
        released.get_future().wait();
    });
    char *const block = taken.get_future().get();
    // What the heaps kept free before goes first, so that only the block
    // counts.
    ProcessMemory::giveFreedMemoryBack([] {});
    const long before = residentKiB();
    ProcessMemory::giveFreedMemoryBack([block] { std::free(block); });
    const long after = residentKiB();
    released.set_value();
    helper.join();
    ASSERT_NE(block, nullptr);
    EXPECT_LT(after, before - long(size / 1024) / 2);
}
