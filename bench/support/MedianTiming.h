#pragma once

// Median CPU times of pieces of work run in turn, so that a change in the
// machine's load hits all of them alike. CPU time rather than wall time: the
// work is single-threaded, and a busy machine stretches wall time at random.
//
// Between two pieces the allocator merges the blocks freed so far, untimed
// (glibc's mallopt does that before it sets anything). glibc merges them
// lazily, on a later large request, so one piece would otherwise pay for the
// millions of small blocks another one freed. Nothing is given back to the
// system, so no piece starts on cold pages.

#include "ThreadClock.h"

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace tq::bench {

// The median milliseconds of each piece of work over `runs` rounds.
inline std::vector<double> medianMs(const std::vector<std::function<void()>> &work, int runs)
{
    std::vector<std::vector<double>> times(work.size());
    for (int i = 0; i < runs; ++i) {
        for (std::size_t k = 0; k < work.size(); ++k) {
            const double start = threadMs();
            work[k]();
            times[k].push_back(threadMs() - start);
            mallopt(M_MXFAST, int(64 * sizeof(size_t) / 4)); // glibc's default
        }
    }
    std::vector<double> medians;
    for (std::vector<double> &t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

// The same for two pieces run alternately.
inline std::pair<double, double> pairedMedianMs(const std::function<void()> &first,
                                                const std::function<void()> &second, int runs)
{
    const std::vector<double> ms = medianMs({first, second}, runs);
    return {ms[0], ms[1]};
}

} // namespace tq::bench
