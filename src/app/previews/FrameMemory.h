#pragma once

namespace tq {

// The memory of the frames of windows that show a web view.
//
// Every frame of such a window passes images of the view's or the window's
// size (a whole window's worth when a panel comes up) through fresh blocks
// of a few megabytes, which are freed again. With the C
// library's usual settings those blocks go back to the system as soon as
// they are freed, and the next frame pays a page fault for every 4 KiB it
// touches: in a 1500 x 900 window that can be more than half of the time a
// new panel takes to come on screen.
namespace FrameMemory {

// Keeps blocks up to a large window's frame in the process once freed, so
// that the next frame reuses them. Set once for the whole process (further
// calls do nothing); returns whether the C library took the settings.
bool keepFrameBlocks();

} // namespace FrameMemory
} // namespace tq
