#include "ProcessMemory.h"

#include <cstdlib> // tells which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tq::ProcessMemory {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Fixing either setting stops the C library from adjusting both as it
    // goes, so both are set: the largest block a heap serves (32 MiB is the
    // most it allows), and how much free memory a heap keeps.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace tq::ProcessMemory
