#pragma once

namespace tq {

// Closes descriptors of files that were removed or replaced, on a thread of
// its own. The last close of a removed file is when the system gives its
// storage back, which takes a few milliseconds for a file of some megabytes:
// a writer that has put a new file in place does not wait for that. The
// names are gone at once; only the freeing of the old storage follows.
class LateClose
{
public:
    LateClose() = delete;

    // Takes `fd` (open on a file whose name is gone) and closes it soon.
    static void close(int fd);
    // Returns once every descriptor taken so far is closed.
    static void waitForAll();
};

} // namespace tq
