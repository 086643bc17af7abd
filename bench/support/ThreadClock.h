#pragma once

// The calling thread's CPU time, which a busy machine disturbs less than
// wall time.

#include <ctime>

namespace tq::bench {

inline double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

} // namespace tq::bench
