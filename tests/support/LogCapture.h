#pragma once

#include "platform/Logger.h"

#include <QList>
#include <QMutex>
#include <QString>

namespace tq::test {

// Collects every log line written while it lives, whatever the enabled levels.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<LogRecord> records() const;
    // Texts of the lines, optionally only those of one category and level.
    QStringList texts() const;
    QStringList texts(const QString &category, LogLevel level) const;
    bool contains(const QString &category, LogLevel level, const QString &text) const;
    void clear();

private:
    int m_token;
    mutable QMutex m_mutex;
    QList<LogRecord> m_records;
};

} // namespace tq::test
