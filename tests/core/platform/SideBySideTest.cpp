// Work shared out side by side: every part runs once, nothing of a job runs
// after its call returns, also when a part throws, and jobs running at once
// share the machine's threads.

#include "platform/SideBySide.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tq {
namespace {

TEST(SideBySide, RunsEveryPartOnce)
{
    for (const qsizetype parts : {0, 1, 2, 7, 40}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(parts));
        runSideBySide(parts, [&](qsizetype part) { ++runs[size_t(part)]; });
        for (qsizetype part = 0; part < parts; ++part)
            EXPECT_EQ(runs[size_t(part)], 1) << "part " << part << " of " << parts;
    }
}

TEST(SideBySide, ThrowsOnlyOnceEveryPartIsDone)
{
    for (const qsizetype failing : {0, 3}) {
        std::atomic<int> finished = 0;
        EXPECT_THROW(runSideBySide(6,
                                   [&](qsizetype part) {
                                       if (part == failing)
                                           throw std::runtime_error("part failed");
                                       std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                       ++finished;
                                   }),
                     std::runtime_error);
        EXPECT_EQ(finished, 5) << "failing part " << failing;
    }
}

// Results are taken in the order of their parts, one at a time, each once;
// parts made slowly early on hold back only the taking, and a part that
// throws stops the taking at its place.
TEST(SideBySide, TakesResultsInTheOrderOfTheirParts)
{
    for (const qsizetype parts : {0, 1, 2, 7, 40}) {
        std::vector<qsizetype> taken;
        std::atomic<int> taking = 0;
        bool overlapped = false;
        runSideBySideInOrder(
            parts,
            [](qsizetype part) {
                if (part < 2)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return part;
            },
            [&](qsizetype part) {
                overlapped = overlapped || ++taking > 1;
                taken.push_back(part);
                --taking;
            });
        std::vector<qsizetype> order(static_cast<size_t>(parts));
        for (qsizetype part = 0; part < parts; ++part)
            order[size_t(part)] = part;
        EXPECT_EQ(taken, order) << parts << " parts";
        EXPECT_FALSE(overlapped);
    }

    std::vector<qsizetype> taken;
    EXPECT_THROW(runSideBySideInOrder(
                     8,
                     [](qsizetype part) {
                         if (part == 3)
                             throw std::runtime_error("part failed");
                         return part;
                     },
                     [&](qsizetype part) { taken.push_back(part); }),
                 std::runtime_error);
    EXPECT_EQ(taken, (std::vector<qsizetype>{0, 1, 2}));
}

// A helper that cannot be asked for (no memory for the request) leaves its
// share to the threads at work: every part runs once, none after the call
// returns, and nothing is thrown for it.
TEST(SideBySide, AHelperThatCannotBeAskedForLeavesItsShareToTheOthers)
{
    sideBySide::Helpers &helpers = sideBySide::Helpers::instance();
    if (helpers.limit() < 2)
        GTEST_SKIP() << "one helper only";
    for (const int failing : {0, 1}) {
        constexpr qsizetype parts = 12;
        std::vector<std::atomic<int>> runs(parts);
        std::atomic<int> running = 0;
        helpers.failPostAfter(failing);
        EXPECT_NO_THROW(runSideBySide(parts, [&](qsizetype part) {
            ++running;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ++runs[size_t(part)];
            --running;
        })) << "post " << failing << " failed";
        EXPECT_EQ(running, 0) << "post " << failing << " failed";
        for (qsizetype part = 0; part < parts; ++part)
            EXPECT_EQ(runs[size_t(part)], 1) << "part " << part << ", post " << failing << " failed";
    }
    helpers.failPostAfter(-1);
    // Later jobs ask for helpers as before.
    std::vector<std::atomic<int>> runs(4);
    runSideBySide(4, [&](qsizetype part) { ++runs[size_t(part)]; });
    for (const std::atomic<int> &count : runs)
        EXPECT_EQ(count, 1);
}

// Jobs running at the same time share the machine's threads: besides the
// threads that started them, no more than the machine has less one.
TEST(SideBySide, JobsTogetherKeepToTheMachinesThreads)
{
    constexpr int jobs = 3;
    constexpr qsizetype parts = 24;
    std::atomic<int> running = 0;
    std::atomic<int> mostRunning = 0;
    std::vector<std::atomic<int>> runs(jobs * parts);
    std::vector<std::thread> starters;
    for (int job = 0; job < jobs; ++job) {
        starters.emplace_back([&, job] {
            runSideBySide(parts, [&](qsizetype part) {
                const int now = ++running;
                for (int most = mostRunning; now > most && !mostRunning.compare_exchange_weak(most, now);) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
                --running;
                ++runs[size_t(job * parts + part)];
            });
        });
    }
    for (std::thread &starter : starters)
        starter.join();
    for (const std::atomic<int> &count : runs)
        EXPECT_EQ(count, 1);
    EXPECT_LE(mostRunning, std::max(1, QThread::idealThreadCount() - 1) + jobs);
}

// A job that keeps the thread starting it and every helper busy until it is
// released (at the latest when it goes).
class BusyHelpers
{
public:
    explicit BusyHelpers(int helpers)
        : m_released(m_release.get_future().share())
        , m_job([this, helpers] {
            runSideBySide(helpers + 1, [this](qsizetype) {
                ++m_holding;
                m_released.wait();
            });
        })
    {
        while (m_holding < helpers + 1)
            std::this_thread::yield();
    }
    ~BusyHelpers()
    {
        release();
        m_job.join();
    }

    void release() { std::call_once(m_once, [this] { m_release.set_value(); }); }

private:
    std::promise<void> m_release;
    std::shared_future<void> m_released;
    std::once_flag m_once;
    std::atomic<int> m_holding = 0;
    std::thread m_job;
};

// A job that finds every helper busy does its parts alone: it neither waits
// for the helpers it asked for nor leaves them anything to do once it is done.
TEST(SideBySide, AJobNeverWaitsForHelpersKeptBusyElsewhere)
{
    const int helpers = std::max(1, QThread::idealThreadCount() - 1);
    BusyHelpers busy(helpers);

    std::mutex lock;
    std::vector<std::thread::id> threads;
    std::atomic<bool> done = false;
    std::thread alone([&] {
        runSideBySide(8, [&](qsizetype) {
            const std::lock_guard<std::mutex> locked(lock);
            threads.push_back(std::this_thread::get_id());
        });
        done = true;
    });
    for (int i = 0; i < 3000 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool finishedAlone = done;
    busy.release();
    alone.join();
    EXPECT_TRUE(finishedAlone) << "the job waited for busy helpers";
    EXPECT_EQ(threads.size(), 8u);
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 8);
}

// Helpers that come free join a job already under way.
TEST(SideBySide, HelpersComingFreeJoinAJobUnderWay)
{
    const int helpers = std::max(1, QThread::idealThreadCount() - 1);
    if (helpers < 2)
        GTEST_SKIP() << "one helper only";
    BusyHelpers busy(helpers);

    // The first part of the second job waits until the others have run:
    // they can only run on helpers freed meanwhile.
    std::atomic<int> others = 0;
    std::atomic<bool> sawHelp = false;
    std::thread second([&] {
        runSideBySide(4, [&](qsizetype part) {
            if (part == 0) {
                busy.release();
                for (int i = 0; i < 3000 && others < 3; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                sawHelp = others == 3;
            } else {
                ++others;
            }
        });
    });
    second.join();
    EXPECT_TRUE(sawHelp);
}

TEST(SideBySide, CutsJobsIntoPartsOfAMinimumSize)
{
    EXPECT_EQ(sideBySideParts(0, 64), 1);
    EXPECT_EQ(sideBySideParts(127, 64), 1);
    EXPECT_EQ(sideBySideParts(128, 64), std::min(2, std::max(1, QThread::idealThreadCount())));
    EXPECT_EQ(sideBySideParts(1'000'000, 64), std::max(1, QThread::idealThreadCount()));
}

} // namespace
} // namespace tq
