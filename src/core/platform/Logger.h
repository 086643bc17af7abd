#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

namespace tq {

enum class LogLevel { Debug, Info, Error };

// One log line as it leaves a Logger, before Qt's message handler sees it.
struct LogRecord {
    QString subsystem;
    QString category;
    LogLevel level;
    QString text;
};

// A shared logger of one category. All loggers carry the application
// identifier as subsystem. The text of a line is always data, never a format
// string. Debug lines are off unless enabled through Qt's logging rules
// (QT_LOGGING_RULES="org.tallyquill.Tallyquill.*.debug=true").
class Logger
{
public:
    static Logger &global();       // "Global"
    static Logger &viewCycle();    // "Viewc Cycle"
    static Logger &models();       // "Models"
    static Logger &templateView(); // "Template View"
    static Logger &previews();     // "Previews"
    static Logger &publish();      // "Publish"
    static Logger &richText();     // "Rich Text"

    QString category() const { return m_category; }
    QString subsystem() const;

    bool isEnabled(LogLevel level) const;

    void debug(const QString &text) const { log(LogLevel::Debug, text); }
    void info(const QString &text) const { log(LogLevel::Info, text); }
    void error(const QString &text) const { log(LogLevel::Error, text); }

    // Builds the text only when the line goes somewhere.
    void debug(const std::function<QString()> &make) const { logLazy(LogLevel::Debug, make); }
    void info(const std::function<QString()> &make) const { logLazy(LogLevel::Info, make); }
    void error(const std::function<QString()> &make) const { logLazy(LogLevel::Error, make); }

    void log(LogLevel level, const QString &text) const;

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

private:
    explicit Logger(const char *category);
    void logLazy(LogLevel level, const std::function<QString()> &make) const;

    QString m_category;
    QByteArray m_qtName;
    QLoggingCategory m_qtCategory;
};

// Receives every line from every Logger, whatever the enabled levels; used by
// tests to assert exact log texts. Install with LogSink::add, remove with
// LogSink::remove. Thread safe.
namespace LogSink {
using Callback = std::function<void(const LogRecord &)>;
int add(Callback callback);
void remove(int token);
bool active();
} // namespace LogSink

} // namespace tq
