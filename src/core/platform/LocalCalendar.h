#pragma once

#include <QDateTime>
#include <QString>

namespace tq {

// The calendar days of moments in the user's own time zone, for one job
// that converts many of them (a filling), on as many threads as it likes.
// The time zone is read once for the process, when the first calendar is
// made (a program that changes it later reads it again with tzset()); Qt's
// own conversion reads it again for every moment, each time under one lock
// for the whole process.
class LocalCalendar
{
public:
    LocalCalendar();

    // The day `moment` falls on in the time zone, as QDateTime::toLocalTime
    // gives it; an invalid moment has an invalid day.
    QDate day(const QDateTime &moment) const;
    // The same day in ISO 8601 ("2024-12-31"); empty for an invalid moment.
    QString isoDay(const QDateTime &moment) const;
};

} // namespace tq
