#pragma once

#include <memory>

namespace tq {

namespace detail {
class MustacheArenaBlocks;
}

// While a scope lives, the lists and maps that its thread wraps into
// MustacheValues take their memory from one growing arena instead of the
// general heap; the arena is released when the last of those values is
// gone, wherever that happens. Building a large data tree inside a scope
// saves most of the cost of allocating and freeing its many small maps.
// Scopes nest; values keep working after their scope has ended.
class MustacheArenaScope
{
public:
    MustacheArenaScope();
    ~MustacheArenaScope();
    MustacheArenaScope(const MustacheArenaScope &) = delete;
    MustacheArenaScope &operator=(const MustacheArenaScope &) = delete;

    // The arena of the innermost scope of the calling thread; null outside
    // every scope.
    static const std::shared_ptr<detail::MustacheArenaBlocks> *current();

private:
    std::shared_ptr<detail::MustacheArenaBlocks> m_arena;
    const std::shared_ptr<detail::MustacheArenaBlocks> *m_previous;
};

} // namespace tq
