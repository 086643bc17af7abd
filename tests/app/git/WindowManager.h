#pragma once

// A window manager (Openbox) on the X server in $DISPLAY, for tests whose
// faults only show where windows are activated by a window manager, as on a
// desktop: it gives the keyboard to a window once the dialog over it is
// gone, on its own schedule. Stopped with this object.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace tq::test {

class WindowManager
{
public:
    WindowManager() = default;
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    ~WindowManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    // Starts the window manager and waits until it manages the screen;
    // false when it is not installed or did not come up.
    bool start()
    {
        if (!m_marks.isValid())
            return false;
        // Openbox runs the start-up command once it has taken the screen.
        const QString ready = m_marks.filePath(QStringLiteral("ready"));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"),
                        {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                         QStringLiteral("touch ") + ready});
        if (!m_process.waitForStarted(5000))
            return false;
        const QDeadlineTimer deadline(20000);
        while (!QFile::exists(ready)) {
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

private:
    QTemporaryDir m_marks;
    QProcess m_process;
};

} // namespace tq::test
