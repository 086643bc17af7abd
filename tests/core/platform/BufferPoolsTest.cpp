#include "platform/BufferPool.h"
#include "platform/BufferPools.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace tq;

namespace {

// Two uses, so that two pools of one buffer type share a set.
struct Pieces;
struct Parts;

// A buffer of `bytes` bytes of room, written throughout.
QByteArray written(qsizetype bytes)
{
    QByteArray buffer;
    buffer.reserve(bytes);
    buffer.fill('x', bytes);
    return buffer;
}

// Whether `done` comes to hold, waiting for it up to a minute.
bool eventually(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

} // namespace

TEST(BufferPools, KeepTheBuffersOfAllTheirPoolsUnderOneBound)
{
    BufferPools pools(1000 * 1024);
    BufferPool<QByteArray, Pieces> pieces(pools);
    BufferPool<QByteArray, Parts> parts(pools);
    BufferPool<QString> texts(pools);

    QByteArray oldest = written(300 * 1024);
    const char *const oldestMemory = oldest.constData();
    pieces.give(std::move(oldest));
    pieces.give(written(300 * 1024));
    parts.give(written(300 * 1024));
    EXPECT_EQ(pools.keptBytes(), pieces.keptBytes() + parts.keptBytes());
    EXPECT_GE(pools.keptBytes(), 900 * 1024);

    // Past the bound, the buffer given longest ago goes, whichever pool
    // keeps it.
    QString text;
    text.reserve(150 * 1024);
    texts.give(std::move(text));
    EXPECT_LE(pools.keptBytes(), 1000 * 1024);
    EXPECT_EQ(pools.keptBytes(), pieces.keptBytes() + parts.keptBytes() + texts.keptBytes());
    EXPECT_GE(texts.keptBytes(), 300 * 1024);
    EXPECT_GE(parts.keptBytes(), 300 * 1024);
    EXPECT_LT(pieces.keptBytes(), 600 * 1024);
    EXPECT_NE(pieces.take(300 * 1024).constData(), oldestMemory);
    EXPECT_EQ(pieces.keptBytes(), 0);

    // A pool that goes takes its buffers with it.
    {
        BufferPool<QByteArray> passing(pools);
        passing.give(written(200 * 1024));
        EXPECT_GE(pools.keptBytes(), texts.keptBytes() + parts.keptBytes() + 200 * 1024);
    }
    EXPECT_EQ(pools.keptBytes(), texts.keptBytes() + parts.keptBytes());
}

// Runs in a row keep the pools; once none has used them for the idle delay,
// they let go, and no thread waits on.
TEST(BufferPools, LetGoOnceUnusedForTheIdleDelay)
{
    std::atomic<qint64> nowMs = 0;
    BufferPools pools(4 << 20, std::chrono::seconds(10), [&nowMs] {
        return BufferPools::Clock::time_point(std::chrono::milliseconds(nowMs.load()));
    });
    BufferPool<QByteArray> pool(pools);
    EXPECT_FALSE(pools.isWaiting());
    pool.give(written(300 * 1024));
    const qsizetype kept = pools.keptBytes();
    EXPECT_GT(kept, 0);
    EXPECT_TRUE(pools.isWaiting());

    nowMs = 9000;
    EXPECT_FALSE(pools.letGoIfIdle());
    pool.give(pool.take(300 * 1024));
    nowMs = 18000;
    EXPECT_FALSE(pools.letGoIfIdle());
    EXPECT_EQ(pools.keptBytes(), kept);

    nowMs = 19000;
    EXPECT_TRUE(pools.letGoIfIdle());
    EXPECT_EQ(pools.keptBytes(), 0);
    EXPECT_EQ(pool.keptBytes(), 0);
    EXPECT_TRUE(eventually([&] { return !pools.isWaiting(); }));
}

// The thread of the pools lets go by itself as the idle delay ends, and
// when asked, at once.
TEST(BufferPools, LetGoByThemselvesAndWhenAsked)
{
    BufferPools pools(4 << 20, std::chrono::milliseconds(20));
    BufferPool<QByteArray> pool(pools);
    pool.give(written(300 * 1024));
    EXPECT_TRUE(eventually([&] { return pools.keptBytes() == 0 && !pools.isWaiting(); }));

    BufferPools keeping(4 << 20, std::chrono::hours(1));
    BufferPool<QByteArray> pieces(keeping);
    BufferPool<QString> texts(keeping);
    pieces.give(written(300 * 1024));
    QString text;
    text.reserve(150 * 1024);
    texts.give(std::move(text));
    EXPECT_GT(pieces.keptBytes(), 0);
    EXPECT_GT(texts.keptBytes(), 0);
    keeping.letGo();
    EXPECT_EQ(keeping.keptBytes(), 0);
    EXPECT_EQ(pieces.keptBytes(), 0);
    EXPECT_EQ(texts.keptBytes(), 0);
    EXPECT_TRUE(eventually([&] { return !keeping.isWaiting(); }));
}
