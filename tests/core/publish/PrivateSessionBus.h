#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tq::test {

// A D-Bus session bus of the test's own: a dbus-daemon started as a child
// process with a configuration written for it, stopped when this goes away.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // Why the bus did not start, when it did not.
    QString failure() const { return m_failure; }

    // A new connection of its own to the bus, under a unique Qt name.
    QDBusConnection connect(const QString &label);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_failure;
    QStringList m_connectionNames;
};

} // namespace tq::test
