#pragma once

// Kept to this header, so that the template engine, which depends on QtCore
// only, can share out its work too.

#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>
#include <vector>

namespace tq {

namespace sideBySide {
// The threads the jobs of the whole process have taken besides their own.
inline std::atomic<int> helpersBusy{0};
} // namespace sideBySide

// Runs the parts of one job side by side, on the calling thread and on
// threads of their own, each thread taking the next part not yet taken.
// The jobs of the whole process together keep no more threads busy than the
// machine has: a job that finds them all taken goes on alone and takes on
// helpers as they come free. Returns when every part has returned, also when
// one throws: no thread outlives the call, and the first exception is thrown
// again here once all parts are done. Parts must share nothing they write.
template<class Run>
void runSideBySide(qsizetype parts, const Run &run)
{
    std::atomic<qsizetype> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        for (qsizetype part = next++; part < parts; part = next++) {
            try {
                run(part);
            } catch (...) {
                const std::lock_guard<std::mutex> locked(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    const int helperLimit = std::max(1, QThread::idealThreadCount()) - 1;
    const auto takeHelper = [helperLimit] {
        for (int busy = sideBySide::helpersBusy; busy < helperLimit;) {
            if (sideBySide::helpersBusy.compare_exchange_weak(busy, busy + 1))
                return true;
        }
        return false;
    };
    // The futures wait for their threads when they go, so even an early
    // exit leaves no thread behind.
    std::vector<std::future<void>> helpers;
    const auto recruit = [&] {
        // A helper is taken on while another part is left for it.
        while (qsizetype(helpers.size()) < parts - 1 && next < parts - 1 && takeHelper()) {
            try {
                helpers.push_back(std::async(std::launch::async, [&] {
                    work();
                    --sideBySide::helpersBusy;
                }));
            } catch (const std::system_error &) {
                --sideBySide::helpersBusy;
                return;
            }
        }
    };
    for (;;) {
        recruit();
        const qsizetype part = next++;
        if (part >= parts)
            break;
        try {
            run(part);
        } catch (...) {
            const std::lock_guard<std::mutex> locked(failureLock);
            if (!failure)
                failure = std::current_exception();
        }
    }
    for (std::future<void> &helper : helpers)
        helper.wait();
    if (failure)
        std::rethrow_exception(failure);
}

// How many parts a job of `items` items is cut into, so that a part holds at
// least `minimumPerPart` of them and there are no more parts than the
// machine has threads: 1 for a job too small to share out.
inline qsizetype sideBySideParts(qsizetype items, qsizetype minimumPerPart)
{
    return std::clamp<qsizetype>(items / std::max<qsizetype>(minimumPerPart, 1), 1,
                                 std::max(1, QThread::idealThreadCount()));
}

} // namespace tq
