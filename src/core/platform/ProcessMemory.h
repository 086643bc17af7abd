#pragma once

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

} // namespace tq::ProcessMemory
