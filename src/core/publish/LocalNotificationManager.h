#pragma once

#include "NotificationSender.h"
#include "platform/DelayedTask.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QStringList>

namespace tq {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus).
//
// Creating the manager asks the service who it is; an answer means the user
// can be shown notifications ("Notifications permitted"), no answer or an
// error means not ("Notifications not permitted"). Nothing else depends on
// that answer: later requests are sent either way.
//
// Every notification is the same request, "tqNotification": a request still
// waiting for its moment is replaced by a newer one, and a notification
// already on screen is replaced by the next one shown.
class LocalNotificationManager : public QObject, public NotificationSender
{
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kRequestIdentifier = QStringLiteral("tqNotification");

    // Resources tried, in order, for the picture that goes with every
    // notification.
    static QStringList defaultLogoPaths();

    explicit LocalNotificationManager(QObject *parent = nullptr);
    // Talks to the notification service on `bus` and takes the picture from
    // the first readable file of `logoPaths`.
    LocalNotificationManager(const QDBusConnection &bus, const QStringList &logoPaths,
                             QObject *parent = nullptr);
    ~LocalNotificationManager() override;

    void sendNotification(const QString &title, const std::optional<QString> &subtitle,
                          const QString &body, double launchIn) override;

    // True while a request waits for its moment.
    bool hasPendingRequest() const { return m_pending.isPending(); }

signals:
    // The answer to the permission question has been logged.
    void permissionAnswered(bool permitted);
    // A notification was handed to the service.
    void notificationPosted();

private:
    void requestPermission();
    // The logo scaled for a notification; a null image when there is none.
    QImage logo() const;
    void post(const QString &title, const std::optional<QString> &subtitle, const QString &body,
              const QImage &picture);

    QDBusConnection m_bus;
    QStringList m_logoPaths;
    DelayedTask m_pending;
    // The service's number of the notification last shown, 0 before any.
    uint m_shownId = 0;
};

} // namespace tq
