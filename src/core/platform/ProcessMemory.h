#pragma once

#include <cstddef>

namespace tq::ProcessMemory {

// Keeps the memory that large tasks (publishing, filling previews, saving)
// free for the next one, instead of giving it back to the system at once:
// blocks under 32 MiB are taken from the heaps, and a heap gives back its
// free end only past 64 MiB. Memory the system hands out anew costs far more
// than memory used again, above all to tasks that share their work out to
// several threads, which then wait on each other for it. Call it first in
// main(), before any thread starts; it does nothing where the C library
// offers no such setting.
void keepFreedMemory();

// Asks for huge pages for the 2 MiB-aligned part of [data, data + size),
// where the system offers them: memory there is then taken 2 MiB at a time
// instead of a page fault every 4 KiB, which for a large buffer written at
// once, on virtual machines above all, can cost more than the writing. Pages
// already in use stay as they are. For buffers of several megabytes; it does
// nothing for smaller ones.
void adviseHugePages(const void *data, std::size_t size);

} // namespace tq::ProcessMemory
