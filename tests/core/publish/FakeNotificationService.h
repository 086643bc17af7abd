#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace tq::test {

// One Notify call as the service received it.
struct ReceivedNotification
{
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
    QImage image;  // decoded from the "image-data" hint; null when absent
};

// A small freedesktop notification service that records what it is sent.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationService(QObject *parent = nullptr) : QObject(parent) {}

    // Exports the service on `bus`; false when the name is taken.
    bool registerOn(QDBusConnection bus);

    QList<ReceivedNotification> received;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);
    QStringList GetCapabilities();

signals:
    void notified();

private:
    uint m_nextId = 1;
};

} // namespace tq::test
