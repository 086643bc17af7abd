#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <vector>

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

// Lines held back from the loggers, to be sent later in the order they were
// logged: a task that runs beside others holds its lines, and they are sent
// when its turn comes, so the log reads as if the tasks had run one after
// the other. Only lines that would go somewhere are held.
class HeldLogLines
{
public:
    // Runs `task` on the calling thread; the lines logged on this thread
    // meanwhile are held here, after those held before. Lines logged on
    // other threads, such as those `task` shares its work with, are sent as
    // usual.
    template<class Task>
    void hold(const Task &task)
    {
        const Holding holding(this);
        task();
    }

    // Sends the held lines on the calling thread, in their order, and
    // forgets them.
    void send();

private:
    struct Line {
        const Logger *logger;
        LogLevel level;
        QString text;
    };
    // Makes `held` the holder of this thread's lines while it lives.
    class Holding
    {
    public:
        explicit Holding(HeldLogLines *held);
        ~Holding();
        Holding(const Holding &) = delete;
        Holding &operator=(const Holding &) = delete;

    private:
        HeldLogLines *m_before;
    };
    friend class Logger;

    std::vector<Line> m_lines;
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
