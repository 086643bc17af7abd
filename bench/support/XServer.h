#pragma once

// An X server for benchmarks that measure painted frames: the one in
// $DISPLAY when set, else an Xvfb started here and stopped with this object.

#include <QProcess>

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
    // and Xvfb could not be started. Xvfb picks a free display number itself
    // and tells it once it takes connections, so that programs starting one
    // at the same time never share a server that one of them then stops.
    bool ensure()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return true;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"),
                                                 QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp")});
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray told;
        while (!told.contains('\n') && m_process.waitForReadyRead(10000))
            told += m_process.readAllStandardOutput();
        bool ok = false;
        const int display = told.trimmed().toInt(&ok);
        if (!told.contains('\n') || !ok) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return false;
        }
        qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
        return true;
    }

private:
    QProcess m_process;
};

} // namespace tq::bench
