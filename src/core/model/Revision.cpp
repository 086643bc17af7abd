#include "Revision.h"

#include <atomic>

namespace tq {

quint64 Revision::next()
{
    // Documents are read on other threads too; only uniqueness matters.
    static std::atomic<quint64> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace tq
