/*
 * Tests the local notification manager against the fake service on a private bus, with the service
 * and the manager each on a connection of their own. Building a manager waits for its permission
 * answer, which depends on whether the service has registered. The tests then check when a delayed
 * request is posted, how a waiting or a shown notification is replaced, and that nothing is sent
 * without a logo or after the manager is gone.
 */
#include "FakeNotificationService.h"
#include "PrivateSessionBus.h"

#include "publish/LocalNotificationManager.h"

#include "LogCapture.h"
#include "TestData.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tq;
using namespace tq::test;

namespace {

const QString kTitle = QStringLiteral("Ready with publishing.");

// The fields are destroyed in reverse order of declaration: both connections first, then the bus
// (which disconnects them and stops the daemon), and the service last.
class LocalNotificationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(bus->isRunning()) << bus->failure().toStdString();
        // Separate connections make the service and the manager distinct peers on the bus.
        serviceBus = std::make_unique<QDBusConnection>(bus->connect(QStringLiteral("service")));
        clientBus = std::make_unique<QDBusConnection>(bus->connect(QStringLiteral("client")));
        ASSERT_TRUE(serviceBus->isConnected());
        ASSERT_TRUE(clientBus->isConnected());
    }

    void startService() { ASSERT_TRUE(service.registerOn(*serviceBus)); }

    // The spy is attached only after construction, so the 5 s wait succeeds only if the permission
    // answer arrives later than that. A miss is an EXPECT, so the test goes on with the manager.
    std::unique_ptr<LocalNotificationManager> makeManager(
        const QStringList &logos = {testDataPath(QStringLiteral("publish/logo.png"))})
    {
        auto manager = std::make_unique<LocalNotificationManager>(*clientBus, logos);
        QSignalSpy answered(manager.get(), &LocalNotificationManager::permissionAnswered);
        EXPECT_TRUE(answered.wait(5000));
        return manager;
    }

    FakeNotificationService service;
    std::unique_ptr<PrivateSessionBus> bus;
    std::unique_ptr<QDBusConnection> serviceBus;
    std::unique_ptr<QDBusConnection> clientBus;
};

} // namespace

// With no service registered, the manager logs that notifications are not permitted; once the
// service has registered, it logs that they are. Each manager is in its own scope so its log
// capture covers only that manager.
TEST_F(LocalNotificationManagerTest, PermissionIsTheServiceAnswering)
{
    {
        LogCapture log;
        auto manager = makeManager();
        EXPECT_EQ(log.texts(QStringLiteral("Global"), LogLevel::Debug),
                  QStringList{QStringLiteral("Notifications not permitted")});
    }
    startService();
    {
        LogCapture log;
        auto manager = makeManager();
        EXPECT_EQ(log.texts(QStringLiteral("Global"), LogLevel::Debug),
                  QStringList{QStringLiteral("Notifications permitted")});
    }
}

// The last argument is a delay in seconds: with 0.5, nothing has arrived at 300 ms, and the post
// comes at or after 500 ms on the clock.
TEST_F(LocalNotificationManagerTest, PostsTitleAndLogoHalfASecondLater)
{
    startService();
    auto manager = makeManager();

    QElapsedTimer clock;
    clock.start();
    manager->sendNotification(kTitle, std::nullopt, QString(), 0.5);
    QTest::qWait(300);
    EXPECT_TRUE(service.received.isEmpty()) << "shown before its half second";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.isEmpty(); }, 5000));
    EXPECT_GE(clock.elapsed(), 500);

    const ReceivedNotification &n = service.received.first();
    EXPECT_EQ(n.summary, kTitle);
    EXPECT_EQ(n.body, QString()) << "no subtitle, empty body";
    EXPECT_EQ(n.appName, QStringLiteral("Tallyquill"));
    EXPECT_EQ(n.replacesId, 0u);
    EXPECT_TRUE(n.actions.isEmpty());

    // The picture is the logo, scaled to the notification's size.
    ASSERT_FALSE(n.image.isNull());
    // The manager must send a 128×128 picture. The expected picture is the same logo scaled the
    // same way and converted to the same format, so pixels can be compared.
    EXPECT_EQ(n.image.size(), QSize(128, 128));
    const QImage logo = QImage(testDataPath(QStringLiteral("publish/logo.png")))
                            .scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(n.image.pixelColor(64, 64), logo.pixelColor(64, 64));
    // Only the colour channels are compared at this pixel, not alpha. The corner must be fully
    // transparent.
    EXPECT_EQ(n.image.pixelColor(64, 20).rgb(), logo.pixelColor(64, 20).rgb());
    EXPECT_EQ(n.image.pixelColor(0, 0).alpha(), 0);
}

// A second request 200 ms into the first one's delay replaces it. The extra 700 ms after the first
// arrival lets a second post show up if one were still pending.
TEST_F(LocalNotificationManagerTest, NewerRequestReplacesTheWaitingOne)
{
    startService();
    auto manager = makeManager();

    manager->sendNotification(QStringLiteral("first"), std::nullopt, QString(), 0.5);
    QTest::qWait(200);
    manager->sendNotification(QStringLiteral("second"), std::nullopt, QString(), 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.isEmpty(); }, 5000));
    QTest::qWait(700);
    ASSERT_EQ(service.received.size(), 1);
    EXPECT_EQ(service.received.first().summary, QStringLiteral("second"));
}

TEST_F(LocalNotificationManagerTest, ALaterNotificationReplacesTheShownOne)
{
    startService();
    auto manager = makeManager();

    manager->sendNotification(kTitle, std::nullopt, QString(), 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 1; }, 5000));
    // The wait lets the reply carrying the shown notification's id reach the manager before the
    // next send.
    QTest::qWait(100); // the service's answer carries the number of the shown one
    manager->sendNotification(kTitle, QStringLiteral("sub"), QStringLiteral("body"), 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 2; }, 5000));
    // The second notification replaces id 1, the id the fake gave the first. The subtitle and the
    // body are joined by a newline.
    EXPECT_EQ(service.received[1].replacesId, 1u);
    EXPECT_EQ(service.received[1].body, QStringLiteral("sub\nbody"));
}

// Neither logo path loads, so sending schedules nothing: hasPendingRequest is false at once, and
// nothing arrives within 400 ms.
TEST_F(LocalNotificationManagerTest, WithoutTheLogoNothingIsScheduled)
{
    startService();
    auto manager = makeManager({QStringLiteral(":/no/such/logo.png"), testDataPath(QStringLiteral("publish/none.png"))});
    manager->sendNotification(kTitle, std::nullopt, QString(), 0.1);
    EXPECT_FALSE(manager->hasPendingRequest());
    QTest::qWait(400);
    EXPECT_TRUE(service.received.isEmpty());
}

// The manager is destroyed 0.2 s before its post was due. Nothing may arrive within the following
// 500 ms.
TEST_F(LocalNotificationManagerTest, AManagerGoneBeforeItsMomentSendsNothing)
{
    startService();
    auto manager = makeManager();
    manager->sendNotification(kTitle, std::nullopt, QString(), 0.2);
    manager.reset();
    QTest::qWait(500);
    EXPECT_TRUE(service.received.isEmpty());
}
