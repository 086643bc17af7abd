#pragma once

// Figures of this process from /proc/self/status: a benchmark reads its
// peak resident memory ("VmHWM:") or its resident memory now ("VmRSS:").

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace tq::bench {

// The value of a "Name:   123 kB" line, in KiB (`field` with its colon);
// -1 when there is none.
inline long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace tq::bench
