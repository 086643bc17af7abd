#include "platform/Debouncer.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tq;

TEST(Debouncer, BurstGivesOneDeliveryWithTheLastValue)
{
    QStringList delivered;
    Debouncer<QString> debouncer(0.1, [&](const QString &v) { delivered << v; });
    debouncer.setInitial(QString());
    for (const char *typed : {"H", "He", "Hel", "Hell", "Hello"}) {
        debouncer.change(QString::fromLatin1(typed));
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !delivered.isEmpty(); }, 2000));
    QTest::qWait(150);
    EXPECT_EQ(delivered, QStringList{QStringLiteral("Hello")});
}

TEST(Debouncer, ChangesFurtherApartThanTheDelayEachDeliver)
{
    QStringList delivered;
    Debouncer<QString> debouncer(0.03, [&](const QString &v) { delivered << v; });
    debouncer.change(QStringLiteral("a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }, 2000));
    debouncer.change(QStringLiteral("ab"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2; }, 2000));
    EXPECT_EQ(delivered, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
}

TEST(Debouncer, InitialValueAndEqualValuesStartNothing)
{
    int deliveries = 0;
    Debouncer<QString> debouncer(0.01, [&](const QString &) { ++deliveries; });
    debouncer.setInitial(QStringLiteral("same"));
    debouncer.change(QStringLiteral("same"));
    EXPECT_FALSE(debouncer.isPending());
    QTest::qWait(50);
    EXPECT_EQ(deliveries, 0);
}

TEST(Debouncer, DestroyingItDeliversTheWaitingValueOnceAndNothingLater)
{
    QStringList delivered;
    {
        Debouncer<QString> debouncer(0.05, [&](const QString &v) { delivered << v; });
        debouncer.change(QStringLiteral("last words"));
    }
    EXPECT_EQ(delivered, QStringList{QStringLiteral("last words")});
    QTest::qWait(120);
    EXPECT_EQ(delivered.size(), 1);
}

TEST(Debouncer, CancelDropsTheWaitingValue)
{
    int deliveries = 0;
    {
        Debouncer<QString> debouncer(0.02, [&](const QString &) { ++deliveries; });
        debouncer.change(QStringLiteral("x"));
        debouncer.cancel();
        QTest::qWait(60);
    }
    EXPECT_EQ(deliveries, 0);
}
