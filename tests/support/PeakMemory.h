#pragma once

#include <QtGlobal>

#include <sys/resource.h>

namespace tq::test {

// Peak resident memory of this process so far, in bytes.
inline qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

} // namespace tq::test
