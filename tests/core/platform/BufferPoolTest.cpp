#include "platform/BufferPool.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace tq;

TEST(BufferPool, TakesTheKeptBufferThatFitsBest)
{
    BufferPools pools(4 << 20);
    BufferPool<QByteArray> pool(pools);
    // A buffer taken from the pool and written `bytes` far.
    const auto written = [&](qsizetype capacity, qsizetype bytes) {
        QByteArray buffer = pool.take(capacity);
        buffer.fill('x', bytes);
        return buffer;
    };
    QByteArray small = written(100 * 1024, 90 * 1024);
    QByteArray large = written(300 * 1024, 250 * 1024);
    const char *smallMemory = small.constData();
    const char *largeMemory = large.constData();
    pool.give(std::move(large));
    pool.give(std::move(small));

    // A kept buffer with the room, emptied, in the memory it had; one more
    // than twice as large is left to larger requests.
    const QByteArray fits = pool.take(70 * 1024);
    EXPECT_TRUE(fits.isEmpty());
    EXPECT_EQ(fits.constData(), smallMemory);
    EXPECT_EQ(pool.take(200 * 1024).constData(), largeMemory);
    EXPECT_EQ(pool.keptBytes(), 0);

    // Of those with the room, the one that held most: its memory is
    // written already. A buffer cut short counts as written as far as its
    // giver says.
    QByteArray little = written(150 * 1024, 50 * 1024);
    QByteArray much = written(150 * 1024, 140 * 1024);
    QByteArray cut = written(150 * 1024, 145 * 1024);
    const char *cutMemory = cut.constData();
    const char *muchMemory = much.constData();
    cut.truncate(10 * 1024);
    pool.give(std::move(little));
    pool.give(std::move(much));
    pool.give(std::move(cut), 145 * 1024);
    EXPECT_EQ(pool.take(100 * 1024).constData(), cutMemory);
    EXPECT_EQ(pool.take(100 * 1024).constData(), muchMemory);

    // None with the room: a new one, with room to spare. Short requests
    // never take from the pool.
    const qsizetype kept = pool.keptBytes();
    const QByteArray fresh = pool.take(400 * 1024);
    EXPECT_GE(fresh.capacity(), 400 * 1024 + 400 * 1024 / 8);
    EXPECT_TRUE(pool.take(16).capacity() < 1024);
    EXPECT_EQ(pool.keptBytes(), kept);
}

TEST(BufferPool, KeepsOnlyItsOwnLargeBuffersUpToItsBound)
{
    BufferPools pools(600 * 1024);
    BufferPool<QString> pool(pools);
    const auto buffer = [&](qsizetype characters) {
        QString text = pool.take(characters);
        text.fill(QLatin1Char('x'), characters);
        return text;
    };

    QString shared = buffer(100 * 1024);
    const QString other = shared; // still read elsewhere
    pool.give(std::move(shared));
    pool.give(buffer(1000)); // too small to be worth keeping
    EXPECT_EQ(pool.keptBytes(), 0);
    EXPECT_EQ(other.size(), 100 * 1024);

    QStringList pieces{buffer(100 * 1024), buffer(100 * 1024), buffer(100 * 1024)};
    const QChar *const newest = pieces.last().constData();
    pool.giveAll(std::move(pieces));
    EXPECT_TRUE(pieces.isEmpty());
    // Two fit in 600 KiB (two bytes a character, an eighth more room): the
    // one given first made room for the last.
    EXPECT_GT(pool.keptBytes(), 400 * 1024);
    EXPECT_LE(pool.keptBytes(), 600 * 1024);
    bool newestKept = false;
    for (int i = 0; i < 2; ++i)
        newestKept = newestKept || pool.take(100 * 1024).constData() == newest;
    EXPECT_TRUE(newestKept);
    EXPECT_EQ(pool.keptBytes(), 0);
}

// What the elements of a list held goes as the list is given back, not
// when it is taken again: the pool counts only the room.
TEST(BufferPool, ABufferGivenBackHoldsNothingOfWhatItHeld)
{
    BufferPools pools(4 << 20);
    BufferPool<QList<std::shared_ptr<QByteArray>>> pool(pools);
    QList<std::shared_ptr<QByteArray>> list = pool.take(10000);
    auto picture = std::make_shared<QByteArray>(1 << 20, 'x');
    const std::weak_ptr<QByteArray> held = picture;
    list.fill(nullptr, 9999);
    list.append(std::move(picture));
    const auto *room = list.constData();
    pool.give(std::move(list));
    EXPECT_GT(pool.keptBytes(), 0);
    EXPECT_TRUE(held.expired());

    const QList<std::shared_ptr<QByteArray>> again = pool.take(10000);
    EXPECT_EQ(again.constData(), room);
    EXPECT_TRUE(again.isEmpty());
}
