#pragma once

// Kept to this header, so that the template engine, which depends on QtCore
// only, can share out its work too.

#include <QThread>

#include <algorithm>
#include <exception>
#include <future>
#include <system_error>
#include <vector>

namespace tq {

// Runs the parts of one job side by side: part 0 on the calling thread,
// every other part on a thread of its own. Returns when every part has
// returned, also when one throws: no thread outlives the call, and the first
// exception is thrown again here once all parts are done. A part that gets
// no thread of its own (the system has none left) runs on the calling thread
// after the others. Parts must share nothing they write.
template<class Run>
void runSideBySide(qsizetype parts, const Run &run)
{
    // The futures wait for their threads when they go, so even an early
    // exit leaves no thread behind.
    std::vector<std::future<void>> others;
    others.reserve(size_t(std::max<qsizetype>(parts - 1, 0)));
    qsizetype started = 1;
    for (; started < parts; ++started) {
        try {
            others.push_back(std::async(std::launch::async, [&run, started] { run(started); }));
        } catch (const std::system_error &) {
            break;
        }
    }
    std::exception_ptr failure;
    const auto take = [&failure](const auto &step) {
        try {
            step();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    };
    if (parts > 0)
        take([&] { run(qsizetype(0)); });
    for (std::future<void> &other : others)
        take([&] { other.get(); });
    for (qsizetype part = started; part < parts; ++part)
        take([&] { run(part); });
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
