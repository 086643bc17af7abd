#pragma once

// An X server for benchmarks that measure painted frames: the one in
// $DISPLAY when set, else an Xvfb started here and stopped with this object.

#include <QFile>
#include <QProcess>
#include <QThread>

namespace tq::bench {

class XServer
{
public:
    XServer() = default;
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    ~XServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

    // Makes sure DISPLAY names a running X server; false when there is none
    // and Xvfb could not be started.
    bool ensure()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return true;
        for (int display = 140; display < 200; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            const QString name = QStringLiteral(":%1").arg(display);
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process.start(QStringLiteral("Xvfb"), {name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                     QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                     QStringLiteral("tcp")});
            if (!m_process.waitForStarted(5000))
                return false;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
            for (int i = 0; i < 100 && !QFile::exists(socket) && m_process.state() == QProcess::Running; ++i)
                QThread::msleep(50);
            if (m_process.state() != QProcess::Running)
                continue; // another one took the number meanwhile
            if (!QFile::exists(socket))
                return false;
            qputenv("DISPLAY", name.toLocal8Bit());
            return true;
        }
        return false;
    }

private:
    QProcess m_process;
};

} // namespace tq::bench
