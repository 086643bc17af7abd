#pragma once

// What the start-up probes share: the time since the kernel started this
// process, the process's peak resident memory, and an event filter that
// notes the first window's first painted frame. Header-only, so the
// reference program links nothing but QtWidgets.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>

namespace tq::bench {

// Milliseconds since the kernel started this process.
inline double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the file
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The most resident memory this process has had, in KiB (VmHWM).
inline long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Calls `painted` once the first window has painted its first frame: the
// window paints while it handles its first exposure, so the call comes on
// the next turn of the event loop. Without a callback it prints the
// milliseconds since process start and the peak resident KiB, then quits.
class FirstExpose : public QObject
{
public:
    explicit FirstExpose(std::function<void()> painted = {}) : m_painted(std::move(painted)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType() && !m_done) {
            m_done = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [this] {
                if (m_painted) {
                    m_painted();
                    return;
                }
                printNow();
                QCoreApplication::quit();
            });
        }
        return false;
    }

    static void printNow()
    {
        std::printf("%.1f %ld\n", sinceProcessStart(), peakResidentKiB());
        std::fflush(stdout);
    }

private:
    std::function<void()> m_painted;
    bool m_done = false;
};

} // namespace tq::bench
