#pragma once

// Kept to this header, so that the template engine, which depends on QtCore
// only, can share out its work too.

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace tq {

namespace sideBySide {

// The threads that help the jobs of the whole process: made as jobs need
// them, no more than the machine has besides the thread that starts a job,
// and then kept waiting for work as long as the process lives, so the next
// job neither starts threads nor finds their memory gone.
class Helpers
{
public:
    static Helpers &instance()
    {
        // Never destroyed: nothing waits for idle helpers when the process
        // ends.
        static Helpers *const helpers = new Helpers;
        return *helpers;
    }

    // Hands `task` to a helper that is free or made for it; false when every
    // helper there may be is busy.
    bool tryStart(std::function<void()> task)
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        if (m_free == 0) {
            if (m_threads >= m_limit)
                return false;
            try {
                std::thread([this] { serve(); }).detach();
            } catch (const std::system_error &) {
                return false;
            }
            ++m_threads;
            ++m_free;
        }
        --m_free;
        m_tasks.push_back(std::move(task));
        m_wake.notify_one();
        return true;
    }

private:
    Helpers() = default;

    void serve()
    {
        std::unique_lock<std::mutex> locked(m_lock);
        for (;;) {
            m_wake.wait(locked, [this] { return !m_tasks.empty(); });
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            locked.unlock();
            task();
            task = nullptr;
            locked.lock();
            ++m_free;
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    int m_threads = 0;
    int m_free = 0; // helpers waiting for a task, or about to
    const int m_limit = std::max(1, QThread::idealThreadCount() - 1);
};

} // namespace sideBySide

// Runs the parts of one job side by side, on the calling thread and on
// helper threads, each thread taking the next part not yet taken. A job that
// finds every helper busy goes on alone and takes on helpers as they come
// free. Returns when every part has returned, also when one throws: no part
// runs after the call, and the first exception is thrown again here once all
// parts are done. Parts must share nothing they write.
template<class Run>
void runSideBySide(qsizetype parts, const Run &run)
{
    // What the helpers share with the job; each helper holds it, so it lasts
    // until the last of them is through with it.
    struct Job {
        std::atomic<qsizetype> next{0};
        std::exception_ptr failure;
        std::mutex lock;
        std::condition_variable helpersDone;
        int helpers = 0;
    };
    const auto job = std::make_shared<Job>();
    const auto runPart = [job, &run](qsizetype part) {
        try {
            run(part);
        } catch (...) {
            const std::lock_guard<std::mutex> locked(job->lock);
            if (!job->failure)
                job->failure = std::current_exception();
        }
    };
    const auto work = [job, runPart, parts] {
        for (qsizetype part = job->next++; part < parts; part = job->next++)
            runPart(part);
    };
    const auto recruit = [&] {
        // A helper is taken on while another part is left for it.
        while (job->next < parts - 1) {
            {
                const std::lock_guard<std::mutex> locked(job->lock);
                if (job->helpers >= parts - 1)
                    return;
                ++job->helpers;
            }
            const bool started = sideBySide::Helpers::instance().tryStart([job, work] {
                work();
                {
                    const std::lock_guard<std::mutex> locked(job->lock);
                    --job->helpers;
                }
                job->helpersDone.notify_all();
            });
            if (!started) {
                const std::lock_guard<std::mutex> locked(job->lock);
                --job->helpers;
                return;
            }
        }
    };
    for (;;) {
        recruit();
        const qsizetype part = job->next++;
        if (part >= parts)
            break;
        runPart(part);
    }
    std::unique_lock<std::mutex> locked(job->lock);
    job->helpersDone.wait(locked, [&] { return job->helpers == 0; });
    if (job->failure)
        std::rethrow_exception(job->failure);
}

// Runs make(part) for every part side by side, as runSideBySide() does, and
// hands each result to take(result) in the order of the parts, one call at a
// time: a result is taken as soon as those of the parts before it are, by
// the thread that brought the last of them, so that taking goes on while
// later parts are made, and threads bringing results never wait for a take.
// Results wait in order until their turn. A part that throws stops the
// taking at its place; the exception is thrown again here as
// runSideBySide() does.
template<class Make, class Take>
void runSideBySideInOrder(qsizetype parts, const Make &make, const Take &take)
{
    using Result = std::invoke_result_t<const Make &, qsizetype>;
    std::vector<std::optional<Result>> made(static_cast<size_t>(parts));
    std::mutex lock;
    qsizetype taken = 0;
    bool taking = false;
    runSideBySide(parts, [&](qsizetype part) {
        Result result = make(part);
        {
            const std::lock_guard<std::mutex> locked(lock);
            made[static_cast<size_t>(part)] = std::move(result);
            if (taking)
                return;
            taking = true;
        }
        for (;;) {
            std::optional<Result> next;
            {
                const std::lock_guard<std::mutex> locked(lock);
                if (taken == parts || !made[static_cast<size_t>(taken)]) {
                    taking = false;
                    return;
                }
                next = std::move(made[static_cast<size_t>(taken)]);
                made[static_cast<size_t>(taken++)].reset();
            }
            take(std::move(*next));
        }
    });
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
