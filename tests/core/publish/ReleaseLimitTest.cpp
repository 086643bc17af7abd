#include "publish/ReleaseLimit.h"

#include <gtest/gtest.h>

using namespace tq;

TEST(ReleaseLimit, StepsThroughTheTwentyNineValues)
{
    const QList<qint64> expected{1,  2,  3,  4,   5,   6,   7,   8,   9,   10,  20,  30,  40,  50,   60,
                                 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 99999};
    EXPECT_EQ(ReleaseLimit::values(), expected);

    ReleaseLimit stepper(1);
    QList<qint64> upwards{stepper.limit()};
    while (stepper.increment())
        upwards.append(stepper.limit());
    EXPECT_EQ(upwards, expected);
    EXPECT_EQ(stepper.text(), QStringLiteral("All"));
}

TEST(ReleaseLimit, ValueTable)
{
    // start limit, start index, start text, after one step up, after one step down ("-" = no change)
    const struct
    {
        qint64 start;
        int index;
        const char *text;
        const char *up;
        const char *down;
    } cases[] = {
        {99999, 28, "All", "-", "1000"},
        {1, 0, "1", "2", "-"},
        {10, 9, "10", "20", "9"},
        {100, 18, "100", "200", "90"},
        {1000, 27, "1000", "All", "900"},
        {0, 0, "0", "2", "-"},       // a limit from an older document
        {25, 0, "25", "2", "-"},
    };
    for (const auto &c : cases) {
        ReleaseLimit stepper(c.start);
        EXPECT_EQ(stepper.index(), c.index) << c.start;
        EXPECT_EQ(stepper.text(), QString::fromLatin1(c.text));

        ReleaseLimit up(c.start);
        const bool moved = up.increment();
        EXPECT_EQ(moved ? up.text() : QStringLiteral("-"), QString::fromLatin1(c.up)) << c.start;
        if (!moved) {
            EXPECT_EQ(up.limit(), c.start);
        }

        ReleaseLimit down(c.start);
        const bool movedDown = down.decrement();
        EXPECT_EQ(movedDown ? down.text() : QStringLiteral("-"), QString::fromLatin1(c.down)) << c.start;
        if (!movedDown) {
            EXPECT_EQ(down.limit(), c.start);
        }
    }
}
