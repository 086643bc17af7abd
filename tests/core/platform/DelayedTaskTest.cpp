#include "platform/DelayedTask.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace tq;

TEST(DelayedTask, RunsOnceAfterItsDelay)
{
    QObject owner;
    int runs = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 ranAt = -1;
    startDelayedTask(&owner, 0.05, [&] { ++runs; ranAt = clock.elapsed(); });
    EXPECT_EQ(runs, 0) << "must not run synchronously";
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);
    EXPECT_GE(ranAt, 50);
}

TEST(DelayedTask, ZeroDelayRunsOnTheNextTurnOfTheLoop)
{
    QObject owner;
    int runs = 0;
    startDelayedTask(&owner, 0.0, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 2000));
}

TEST(DelayedTask, CancelledDuringTheWaitSkipsTheAction)
{
    QObject owner;
    int runs = 0;
    DelayedTask task = startDelayedTask(&owner, 0.03, [&] { ++runs; });
    EXPECT_TRUE(task.isPending());
    task.cancel();
    EXPECT_FALSE(task.isPending());
    QTest::qWait(100);
    EXPECT_EQ(runs, 0);
}

TEST(DelayedTask, CancellingFromInsideTheActionLetsItFinish)
{
    QObject owner;
    DelayedTask task;
    bool finished = false;
    task = startDelayedTask(&owner, 0.0, [&] {
        task.cancel();
        finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 2000));
}

TEST(DelayedTask, NeverRunsAfterItsOwnerIsDestroyed)
{
    int runs = 0;
    DelayedTask task;
    {
        auto owner = std::make_unique<QObject>();
        task = startDelayedTask(owner.get(), 0.02, [&] { ++runs; });
    }
    EXPECT_FALSE(task.isPending());
    task.cancel(); // harmless on a task whose owner is gone
    QTest::qWait(80);
    EXPECT_EQ(runs, 0);
}

TEST(DelayedTask, RejectsDelaysOutOfRange)
{
    QObject owner;
    int runs = 0;
    for (double bad : {-0.001, std::numeric_limits<double>::infinity(), std::nan(""), 2.0e10}) {
        DelayedTask task = startDelayedTask(&owner, bad, [&] { ++runs; });
        EXPECT_FALSE(task.isPending()) << bad;
    }
    EXPECT_FALSE(startDelayedTask(nullptr, 0.0, [&] { ++runs; }).isPending());
    QTest::qWait(20);
    EXPECT_EQ(runs, 0);
}

TEST(DelayedTask, WaitsLongerThanOneTimerSliceStayPending)
{
    QObject owner;
    int runs = 0;
    // 30 days: longer than a QTimer can wait in one go.
    DelayedTask task = startDelayedTask(&owner, 30.0 * 24 * 3600, [&] { ++runs; });
    EXPECT_TRUE(task.isPending());
    QTest::qWait(20);
    EXPECT_EQ(runs, 0);
    task.cancel();
}
