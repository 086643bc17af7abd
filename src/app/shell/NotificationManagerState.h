#pragma once

#include <QObject>
#include <QPointer>

namespace tq {

// Holds the application's one notification sender. The publishing code
// installs its sender here at start-up (setNotificationManager) and finds it
// again through qobject_cast on notificationManager().
class NotificationManagerState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QObject *notificationManager() const { return m_manager; }
    // Takes ownership.
    void setNotificationManager(QObject *manager)
    {
        if (manager)
            manager->setParent(this);
        m_manager = manager;
    }

private:
    QPointer<QObject> m_manager;
};

} // namespace tq
