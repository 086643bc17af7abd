#include "platform/BufferPool.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace tq;

TEST(BufferPool, TakesTheKeptBufferThatFitsBest)
{
    BufferPool<QByteArray> pool(1 << 20);
    QByteArray small = pool.take(100 * 1024);
    QByteArray large = pool.take(300 * 1024);
    small.fill('s', 90 * 1024);
    large.fill('l', 250 * 1024);
    const char *smallMemory = small.constData();
    const char *largeMemory = large.constData();
    pool.give(std::move(large));
    pool.give(std::move(small));

    // Of the kept buffers with room enough, the smallest that held as much
    // before: its memory is written already. Emptied, in the memory it had.
    QByteArray held = pool.take(60 * 1024);
    EXPECT_TRUE(held.isEmpty());
    EXPECT_EQ(held.constData(), smallMemory);
    held.fill('s', 90 * 1024);
    pool.give(std::move(held));
    // The small one has the room for 95 KiB but held only 90: the large one.
    const QByteArray fits = pool.take(95 * 1024);
    EXPECT_EQ(fits.constData(), largeMemory);
    // Else the one that held most.
    const QByteArray next = pool.take(100 * 1024);
    EXPECT_EQ(next.constData(), smallMemory);
    // None left with the room: a new one, with room to spare.
    const QByteArray fresh = pool.take(400 * 1024);
    EXPECT_GE(fresh.capacity(), 400 * 1024 + 400 * 1024 / 8);
    EXPECT_EQ(pool.keptBytes(), 0);

    // A buffer cut short after it was written counts as written as far as
    // its giver says.
    QByteArray cut = pool.take(200 * 1024);
    QByteArray tidied = pool.take(200 * 1024);
    cut.fill('c', 150 * 1024);
    tidied.fill('t', 150 * 1024);
    const char *tidiedMemory = tidied.constData();
    cut.truncate(10 * 1024);
    tidied.truncate(10 * 1024);
    pool.give(std::move(cut));
    pool.give(std::move(tidied), 150 * 1024);
    EXPECT_EQ(pool.take(120 * 1024).constData(), tidiedMemory);
}

TEST(BufferPool, KeepsOnlyItsOwnLargeBuffersUpToItsBound)
{
    BufferPool<QString> pool(600 * 1024);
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
