#include "platform/LocalCalendar.h"

#include <ctime>
#include <limits>

namespace tq {

LocalCalendar::LocalCalendar()
{
    // Once for the process: each reading takes a lock of the whole process,
    // and fillings on several threads make calendars at once.
    static const bool zoneRead = [] {
        tzset();
        return true;
    }();
    Q_UNUSED(zoneRead);
}

QDate LocalCalendar::day(const QDateTime &moment) const
{
    // A local moment already is on its day; a moment in another named zone
    // is left to Qt, which knows that zone.
    if (!moment.isValid() || moment.timeSpec() == Qt::LocalTime || moment.timeSpec() == Qt::TimeZone)
        return moment.toLocalTime().date();
    const qint64 seconds = moment.toSecsSinceEpoch();
    if (seconds < std::numeric_limits<time_t>::min() || seconds > std::numeric_limits<time_t>::max())
        return moment.toLocalTime().date();
    const time_t time = time_t(seconds);
    tm local{};
    if (!localtime_r(&time, &local))
        return moment.toLocalTime().date();
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

QString LocalCalendar::isoDay(const QDateTime &moment) const
{
    return day(moment).toString(Qt::ISODate);
}

} // namespace tq
