/*
 * Collects log records for tests by registering a callback with LogSink on construction and
 * removing it on destruction. The callback and every reader take the same mutex, and the readers
 * copy the list before filtering it.
 */
#include "LogCapture.h"

namespace tq::test {

LogCapture::LogCapture()
{
    // The returned token is what remove needs later.
    m_token = LogSink::add([this](const LogRecord &record) {
        QMutexLocker lock(&m_mutex);
        m_records.append(record);
    });
}

// Runs in the destructor body, before m_mutex and m_records are destroyed.
LogCapture::~LogCapture() { LogSink::remove(m_token); }

QList<LogRecord> LogCapture::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

QStringList LogCapture::texts() const
{
    QStringList out;
    // records() copies the list under the lock, so filtering runs without holding it.
    for (const auto &r : records())
        out << r.text;
    return out;
}

QStringList LogCapture::texts(const QString &category, LogLevel level) const
{
    QStringList out;
    for (const auto &r : records())
        if (r.category == category && r.level == level)
            out << r.text;
    return out;
}

bool LogCapture::contains(const QString &category, LogLevel level, const QString &text) const
{
    return texts(category, level).contains(text);
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_records.clear();
}

} // namespace tq::test
