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
#include <new>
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

    // How many helpers there may be.
    int limit() const { return m_limit; }

    // Hands `task` to the next helper that is free: one waiting, one made
    // for it while there may be more, else the first to finish what it is
    // doing. Tasks are taken in the order they come.
    void post(std::function<void()> task)
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        if (m_postsBeforeFailure >= 0 && m_postsBeforeFailure-- == 0)
            throw std::bad_alloc();
        m_tasks.push_back(std::move(task));
        if (m_waiting > m_woken) {
            ++m_woken;
            m_wake.notify_one();
        } else if (m_threads < m_limit) {
            try {
                std::thread([this] { serve(); }).detach();
                ++m_threads;
            } catch (const std::system_error &) {
                // The helpers there are take it in their turn.
            }
        }
    }

    // For tests: the post after `posts` more throws std::bad_alloc, as one
    // that finds no memory for its task does.
    void failPostAfter(int posts)
    {
        const std::lock_guard<std::mutex> locked(m_lock);
        m_postsBeforeFailure = posts;
    }

private:
    Helpers() = default;

    void serve()
    {
        std::unique_lock<std::mutex> locked(m_lock);
        for (;;) {
            while (m_tasks.empty()) {
                ++m_waiting;
                m_wake.wait(locked);
                --m_waiting;
                if (m_woken > 0)
                    --m_woken;
            }
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            locked.unlock();
            task();
            task = nullptr;
            locked.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    int m_threads = 0;
    int m_waiting = 0; // helpers waiting for a task
    int m_woken = 0;   // of them, those woken and not yet up
    const int m_limit = std::max(1, QThread::idealThreadCount() - 1);
    int m_postsBeforeFailure = -1; // none fails
};

} // namespace sideBySide

// Runs the parts of one job side by side, on the calling thread and on
// helper threads, each thread taking the next part not yet taken. A job that
// finds every helper busy goes on alone, and helpers join it as they come
// free, after those that jobs before it asked for; it never waits for one.
// Returns when every part has returned, also when one throws: no part runs
// after the call, and the first exception is thrown again here once all
// parts are done. A helper that cannot be asked for (no memory for the
// request) leaves its share to the threads already at work: every part still
// runs, and nothing is thrown for it. Parts must share nothing they write.
template<class Run>
void runSideBySide(qsizetype parts, const Run &run)
{
    sideBySide::Helpers &pool = sideBySide::Helpers::instance();
    // A helper is asked for each part but the first, as far as there may be
    // helpers. What the helpers share with the job; each task holds it, so
    // it lasts until the last of them is through with it.
    const qsizetype asked = std::clamp<qsizetype>(parts - 1, 0, pool.limit());
    struct Job {
        explicit Job(qsizetype asked) : helpers(int(asked)), taken(new std::atomic<bool>[size_t(asked)]()) {}
        std::atomic<qsizetype> next{0};
        std::exception_ptr failure;
        std::mutex lock;
        std::condition_variable helpersDone;
        int helpers; // asked for and neither through nor let go
        // Whether each helper asked for was taken up by a thread, or let go
        // because the job was done first.
        std::unique_ptr<std::atomic<bool>[]> taken;
    };
    const auto job = std::make_shared<Job>(asked);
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
    const auto through = [job] {
        {
            const std::lock_guard<std::mutex> locked(job->lock);
            --job->helpers;
        }
        job->helpersDone.notify_all();
    };
    for (qsizetype helper = 0; helper < asked; ++helper) {
        try {
            pool.post([job, work, through, helper] {
                if (job->taken[size_t(helper)].exchange(true))
                    return;
                work();
                through();
            });
        } catch (...) {
            // The helpers asked for so far may be at work already: the job
            // goes on without more of them.
            break;
        }
    }
    work();
    // Helpers not taken up by now, or never asked for, are let go: no part
    // is left for them.
    for (qsizetype helper = 0; helper < asked; ++helper) {
        if (!job->taken[size_t(helper)].exchange(true))
            through();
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
