#pragma once

// Each limit of the archive reader alone, for tests that take an archive
// just up to a limit and just past it.

#include "archive/ArchiveLimits.h"

#include <cstdint>
#include <functional>

namespace tq::test {

struct ArchiveLimitCase {
    const char *name;
    std::function<void(archive::ArchiveLimits &, std::uint64_t)> set;

    // The standard limits with this one set to value.
    archive::ArchiveLimits with(std::uint64_t value) const
    {
        archive::ArchiveLimits limits;
        set(limits, value);
        return limits;
    }
};

inline const ArchiveLimitCase kArchiveLimitCases[] = {
    {"file bytes", [](archive::ArchiveLimits &l, std::uint64_t v) { l.maxBytes = qsizetype(v); }},
    {"objects", [](archive::ArchiveLimits &l, std::uint64_t v) { l.maxObjects = qsizetype(v); }},
    {"object nesting", [](archive::ArchiveLimits &l, std::uint64_t v) { l.maxDepth = int(v); }},
    {"list nodes",
     [](archive::ArchiveLimits &l, std::uint64_t v) {
         l.listNodesPerByte = 0;
         l.listNodesFloor = v;
     }},
    {"list heap",
     [](archive::ArchiveLimits &l, std::uint64_t v) {
         l.listHeapPerByte = 0;
         l.listHeapFloor = v;
     }},
    {"list nesting", [](archive::ArchiveLimits &l, std::uint64_t v) { l.maxListDepth = int(v); }},
};

// The least value of a limit at which `reads` holds, for a reader that reads
// at some value and keeps reading at every larger one.
inline std::uint64_t leastAccepted(const std::function<bool(std::uint64_t)> &reads)
{
    std::uint64_t high = 1;
    while (!reads(high))
        high *= 2;
    std::uint64_t low = 0;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        if (reads(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace tq::test
