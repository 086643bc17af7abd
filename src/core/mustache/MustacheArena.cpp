#include "mustache/MustacheArena.h"

#include "mustache/MustacheArenaBlocks.h"

#include <algorithm>
#include <cstdint>

namespace tq {
namespace detail {

void *MustacheArenaBlocks::allocate(size_t bytes, size_t alignment)
{
    auto aligned = [alignment](char *p) {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        return reinterpret_cast<char *>((address + alignment - 1) & ~(std::uintptr_t(alignment) - 1));
    };
    char *start = m_next ? aligned(m_next) : nullptr;
    if (!start || start + bytes > m_end) {
        const size_t size = std::max(kBlockSize, bytes + alignment);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_next = m_blocks.back().get();
        m_end = m_next + size;
        start = aligned(m_next);
    }
    m_next = start + bytes;
    return start;
}

} // namespace detail

namespace {
thread_local const std::shared_ptr<detail::MustacheArenaBlocks> *t_current = nullptr;
}

MustacheArenaScope::MustacheArenaScope()
    : m_arena(std::make_shared<detail::MustacheArenaBlocks>())
    , m_previous(t_current)
{
    t_current = &m_arena;
}

MustacheArenaScope::~MustacheArenaScope()
{
    t_current = m_previous;
}

const std::shared_ptr<detail::MustacheArenaBlocks> *MustacheArenaScope::current()
{
    return t_current;
}

} // namespace tq
