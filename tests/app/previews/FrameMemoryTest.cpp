#include "previews/FrameMemory.h"
#include "previews/WebViewLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tq {
namespace {

#if defined(__GLIBC__)
// Once the web engine has loaded, the two copies a composed frame makes of a
// 1500 x 900 window come from the heap and stay there when freed, ready for
// the next frame, instead of being mapped anew and faulted in page by page.
TEST(FrameMemory, FreedFrameCopiesStayForTheNextFrameOnceTheWebEngineLoads)
{
    ASSERT_TRUE(WebViewLoader::isAvailable());
    ASSERT_TRUE(FrameMemory::keepFrameBlocks());

    const std::size_t frame = std::size_t(1500) * 900 * 4;
    const struct mallinfo2 before = mallinfo2();
    void *first = std::malloc(frame);
    void *second = std::malloc(frame);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::memset(first, 1, frame);
    std::memset(second, 2, frame);
    const struct mallinfo2 inUse = mallinfo2();
    EXPECT_EQ(inUse.hblkhd, before.hblkhd); // none of them mapped on its own
    std::free(second);
    std::free(first);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(after.arena, inUse.arena); // nothing given back to the system
    EXPECT_GE(after.fordblks, 2 * frame);
}
#endif

} // namespace
} // namespace tq
