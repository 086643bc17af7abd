// The calendar days of a filling are those Qt's own local-time conversion
// gives, in zones with and without daylight saving time, around their
// changes, for every kind of moment.

#include "platform/LocalCalendar.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace tq {
namespace {

class LocalCalendarTest : public testing::Test
{
protected:
    void SetUp() override { m_zone = qgetenv("TZ"); }
    void TearDown() override
    {
        if (m_zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
        tzset();
    }

private:
    QByteArray m_zone;
};

TEST_F(LocalCalendarTest, GivesTheDaysOfQtsLocalTime)
{
    const QDateTime changes[] = {
        QDateTime(QDate(2024, 3, 31), QTime(0, 30), Qt::UTC),   // Europe: summer time begins
        QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC),  // and ends
        QDateTime(QDate(2024, 3, 10), QTime(6, 30), Qt::UTC),   // America: daylight time begins
        QDateTime(QDate(2024, 11, 3), QTime(5, 30), Qt::UTC),   // and ends
        QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(1969, 12, 31), QTime(23, 0), Qt::UTC),
        QDateTime(QDate(1901, 6, 1), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(2150, 6, 1), QTime(12, 0), Qt::UTC),
    };
    for (const char *zone : {"UTC", "Europe/Berlin", "America/New_York", "Pacific/Kiritimati", "Pacific/Pago_Pago",
                             "Australia/Lord_Howe"}) {
        qputenv("TZ", zone);
        tzset();
        const LocalCalendar calendar;
        for (const QDateTime &change : changes) {
            for (int hours = -30; hours <= 30; ++hours) {
                const QDateTime utc = change.addSecs(hours * 3600);
                const QDateTime moments[] = {
                    utc,
                    utc.toOffsetFromUtc(5 * 3600 + 1800),
                    utc.toLocalTime(),
                    utc.toTimeZone(QTimeZone("Asia/Tokyo")),
                };
                for (const QDateTime &moment : moments) {
                    SCOPED_TRACE(testing::Message() << zone << ": " << moment.toString(Qt::ISODateWithMs).toStdString());
                    EXPECT_EQ(calendar.day(moment), moment.toLocalTime().date());
                    EXPECT_EQ(calendar.isoDay(moment), moment.toLocalTime().date().toString(Qt::ISODate));
                }
            }
        }
    }
}

TEST_F(LocalCalendarTest, InvalidMomentsHaveNoDay)
{
    const LocalCalendar calendar;
    EXPECT_FALSE(calendar.day(QDateTime()).isValid());
    EXPECT_EQ(calendar.isoDay(QDateTime()), QString());
}

} // namespace
} // namespace tq
