#pragma once

// The machine's load averages, printed beside a benchmark's ratios: a ratio
// measured on a busy machine is read with that in mind.

#include <QFile>

#include <cstdio>

namespace tq::bench {

inline void printMachineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() >= 3)
        std::printf("machine load (1, 5, 15 min): %s %s %s\n", fields[0].constData(), fields[1].constData(),
                    fields[2].constData());
}

} // namespace tq::bench
