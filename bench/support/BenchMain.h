#pragma once

// The command line every benchmark program with a summary shares: the
// Google Benchmark runs, then the summary of the goals' ratios.
// "--summary_only" prints only the summary; a run given a
// "--benchmark_filter" (profiling one benchmark, say) leaves the summary
// out, since the summary measures everything once more.

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>

namespace tq::bench {

inline void runBenchmarks(int argc, char **argv, const std::function<void()> &summary)
{
    bool filtered = false;
    bool summaryOnly = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        filtered = filtered || std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
        if (std::strcmp(argv[i], "--summary_only") == 0)
            summaryOnly = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (summaryOnly) {
        summary();
        return;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!filtered)
        summary();
}

} // namespace tq::bench
