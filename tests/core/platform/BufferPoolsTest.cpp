#include "platform/BufferPool.h"
#include "platform/BufferPools.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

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
