#include "ReleaseLimit.h"

#include <QCoreApplication>

namespace tq {

const QList<qint64> &ReleaseLimit::values()
{
    static const QList<qint64> list{1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  20,  30,  40,  50,   60,
                                    70,  80,  90,  100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, kAll};
    return list;
}

ReleaseLimit::ReleaseLimit(qint64 limit) : m_index(std::max<qsizetype>(0, values().indexOf(limit))), m_limit(limit) {}

QString ReleaseLimit::textFor(qint64 limit)
{
    return limit == kAll ? QCoreApplication::translate("ReleaseLimit", "All") : QString::number(limit);
}

bool ReleaseLimit::increment()
{
    if (m_index >= values().size() - 1)
        return false;
    ++m_index;
    m_limit = values().at(m_index);
    return true;
}

bool ReleaseLimit::decrement()
{
    if (m_index <= 0)
        return false;
    --m_index;
    m_limit = values().at(m_index);
    return true;
}

} // namespace tq
