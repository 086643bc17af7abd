#pragma once

#include <cstdlib> // tells which C library this is

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tq::ProcessMemory {

namespace detail {
// The free memory a heap keeps at its end, as keepFreedMemory() set it; 0
// while it was not called.
inline std::atomic<int> keptFreeEnd = 0;
} // namespace detail

// Keeps the memory that large tasks (publishing, filling previews, saving)
// free for the next one, instead of giving it back to the system at once:
// blocks under 32 MiB are taken from the heaps, and a heap gives back its
// free end only past 64 MiB. Memory the system hands out anew costs far more
// than memory used again, above all to tasks that share their work out to
// several threads, which then wait on each other for it. Call it first in
// main(), before any thread starts; it does nothing where the C library
// offers no such setting.
void keepFreedMemory();

// Gives the memory the heaps keep free back to the system, as an idle
// process should: the free pages within the heaps, and the free ends of the
// heaps in which `freeing` frees large blocks (a heap of a thread gives its
// end back only as a block is freed there, which is why the blocks to give
// back are freed within this call). Afterwards the heaps keep freed memory
// again as before. Defined here, so that the buffer pools of the template
// engine, which depends on QtCore only, can call it.
inline void giveFreedMemoryBack(const std::function<void()> &freeing)
{
#if defined(__GLIBC__)
    // One at a time: one that ends would otherwise set the heaps to keep
    // their free ends while another still frees.
    static std::mutex giving;
    const std::lock_guard<std::mutex> locked(giving);
    mallopt(M_TRIM_THRESHOLD, 0);
    freeing();
    malloc_trim(0);
    // As keepFreedMemory() set it, else the C library's own value.
    const int keptEnd = detail::keptFreeEnd.load();
    mallopt(M_TRIM_THRESHOLD, keptEnd > 0 ? keptEnd : 128 * 1024);
#else
    freeing();
#endif
}

// Asks for huge pages for the 2 MiB-aligned part of [data, data + size),
// where the system offers them: memory there is then taken 2 MiB at a time
// instead of a page fault every 4 KiB, which for a large buffer written at
// once, on virtual machines above all, can cost more than the writing. Pages
// already in use stay as they are. For buffers of several megabytes; it does
// nothing for smaller ones.
void adviseHugePages(const void *data, std::size_t size);

} // namespace tq::ProcessMemory
