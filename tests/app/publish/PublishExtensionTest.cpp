#include "FakeNotificationService.h"
#include "PrivateSessionBus.h"

#include "publish/LocalNotificationManager.h"
#include "publish/PublishExtension.h"
#include "shell/PanelFactory.h"
#include "shell/SharedState.h"
#include "shell/ShellCommands.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tq;
using namespace tq::test;

TEST(PublishExtension, NotificationCarriesTheApplicationLogo)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.failure().toStdString();
    FakeNotificationService service;
    ASSERT_TRUE(service.registerOn(bus.connect(QStringLiteral("service"))));

    LocalNotificationManager manager(bus.connect(QStringLiteral("client")), LocalNotificationManager::defaultLogoPaths());
    manager.sendNotification(QStringLiteral("Ready with publishing."), std::nullopt, QString(), 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.isEmpty(); }, 5000));
    const ReceivedNotification &n = service.received.first();
    EXPECT_EQ(n.summary, QStringLiteral("Ready with publishing."));
    ASSERT_FALSE(n.image.isNull()) << "the application's logo is among its resources";
    EXPECT_EQ(std::max(n.image.width(), n.image.height()), 128);
    EXPECT_EQ(n.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.tallyquill.Tallyquill"));
}

TEST(PublishExtension, RegistersThePanelTheMenuCommandAndOneSender)
{
    registerPublishExtension();
    EXPECT_TRUE(PanelFactory::hasPanel(Panel::Publish));
    EXPECT_TRUE(bool(ShellCommands::publishChangelog()));

    SharedState shared;
    NotificationSender *sender = notificationSender(&shared);
    ASSERT_TRUE(sender);
    EXPECT_EQ(qobject_cast<LocalNotificationManager *>(shared.notificationManagerState.notificationManager()), sender);
    EXPECT_EQ(notificationSender(&shared), sender);
}
