#pragma once

#include <QtGlobal>

#include <cstdint>

namespace tq::archive {

// What the keyed-archive reader accepts, and so what the archiver may write:
// the one place these limits are set. They bound the heap, the work and the
// stack one read may take, so that a file crafted to blow them up is refused
// cheaply. The reader checks each figure where it meets it; the archiver
// counts the same figures while it writes and refuses an archive that any
// of them would keep from being read again.
struct ArchiveLimits {
    // The archive.
    qsizetype maxBytes = 256 * 1024 * 1024; // size of the file
    qsizetype maxObjects = 4'000'000;       // entries of "$objects"
    int maxDepth = 200;                     // objects nested inside objects, as the reader decodes them

    // The binary property list under it, whose references may stand for far
    // more values than the file holds: the tree they expand to is bounded by
    // a floor plus so much per byte of the file.
    std::uint64_t listNodesFloor = 4096;
    std::uint64_t listNodesPerByte = 64;
    std::uint64_t listHeapFloor = 8 * 1024 * 1024; // heap the archive reader may take for the tree's values
    std::uint64_t listHeapPerByte = 16;
    int maxListDepth = 64; // containers nested inside containers (objects nest through UIDs)

    // The checks of the archive's own figures, the same for reading and writing.
    bool admitsBytes(std::uint64_t size) const { return size <= std::uint64_t(maxBytes) && size <= UINT32_MAX; }
    bool admitsObjects(std::uint64_t count) const { return count <= std::uint64_t(maxObjects); }
    bool admitsDepth(int depth) const { return depth <= maxDepth; }

    bool operator==(const ArchiveLimits &) const = default;
};

} // namespace tq::archive
