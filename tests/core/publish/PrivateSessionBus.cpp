/*
 * Starts a dbus-daemon as a child process, with a session configuration written into a temporary
 * folder. It reads the bus address the daemon prints and hands out connections to it under unique
 * names. If any step fails, the address stays empty, so isRunning is false and the reason is kept.
 * The destructor drops the connections before stopping the daemon.
 */
#include "PrivateSessionBus.h"

#include <QFile>
#include <QUuid>

namespace tq::test {

namespace {

// Listens on a Unix socket inside the temporary folder and lets any peer send to anyone and own
// any name. That is what lets the fake claim the notification service name. @DIR@ is a placeholder
// filled in when the file is written.
const char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    const QString configPath = m_dir.filePath(QStringLiteral("session.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)) {
        m_failure = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // The placeholder is replaced with the temporary folder's path before the configuration is
    // written.
    config.write(QByteArray(kConfig).replace("@DIR@", m_dir.path().toUtf8()));
    config.close();

    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon as this QProcess's child so the destructor can stop it.
    // --print-address=1 writes the bus address as one line to standard output.
    m_daemon.setArguments({QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1"), QStringLiteral("--nopidfile")});
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000)) {
        m_failure = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    // Waits until a whole line is available, up to 5 s per wait. If the daemon prints nothing, its
    // standard error text goes into the failure reason.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(5000)) {
            m_failure = QStringLiteral("dbus-daemon printed no address: ")
                        + QString::fromLocal8Bit(m_daemon.readAllStandardError());
            return;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Each connection handed out is closed before the daemon goes away.
    for (const QString &name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    // Asks the daemon to exit, and kills it only if it has not finished within 3 s.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
}

QDBusConnection PrivateSessionBus::connect(const QString &label)
{
    // A UUID suffix keeps each Qt connection name unique, because connectToBus with a name already
    // in use returns that existing connection instead of a new one.
    const QString name = label + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace tq::test
