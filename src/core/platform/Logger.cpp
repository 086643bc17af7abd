#include "Logger.h"

#include "AppIdentity.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <map>
#include <utility>

namespace tq {

namespace {

const QString &loggerSubsystem()
{
    static const QString subsystem = AppIdentity::identifier();
    return subsystem;
}

struct SinkRegistry {
    QMutex mutex;
    std::map<int, LogSink::Callback> callbacks;
    int nextToken = 1;
    std::atomic<int> count{0};
};

// The holder of the lines logged on this thread, if any.
thread_local HeldLogLines *t_held = nullptr;

SinkRegistry &sinks()
{
    static SinkRegistry registry;
    return registry;
}

QtMsgType qtType(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return QtDebugMsg;
    case LogLevel::Info:
        return QtInfoMsg;
    case LogLevel::Error:
        return QtCriticalMsg;
    }
    return QtInfoMsg;
}

} // namespace

Logger::Logger(const char *category)
    : m_category(QString::fromUtf8(category))
    , m_qtName((loggerSubsystem() + QLatin1Char('.') + m_category).toUtf8())
    , m_qtCategory(m_qtName.constData(), QtInfoMsg)
{
}

Logger &Logger::global() { static Logger l("Global"); return l; }
Logger &Logger::viewCycle() { static Logger l("Viewc Cycle"); return l; }
Logger &Logger::models() { static Logger l("Models"); return l; }
Logger &Logger::templateView() { static Logger l("Template View"); return l; }
Logger &Logger::previews() { static Logger l("Previews"); return l; }
Logger &Logger::publish() { static Logger l("Publish"); return l; }
Logger &Logger::richText() { static Logger l("Rich Text"); return l; }

QString Logger::subsystem() const { return loggerSubsystem(); }

bool Logger::isEnabled(LogLevel level) const
{
    return m_qtCategory.isEnabled(qtType(level));
}

void Logger::log(LogLevel level, const QString &text) const
{
    if (t_held) {
        if (LogSink::active() || isEnabled(level))
            t_held->m_lines.push_back({this, level, text});
        return;
    }
    if (LogSink::active()) {
        const LogRecord record{loggerSubsystem(), m_category, level, text};
        std::map<int, LogSink::Callback> callbacks;
        {
            auto &registry = sinks();
            QMutexLocker lock(&registry.mutex);
            callbacks = registry.callbacks;
        }
        for (const auto &entry : callbacks)
            entry.second(record);
    }
    if (!isEnabled(level))
        return;
    // The text goes in as an argument, never as the format.
    switch (level) {
    case LogLevel::Debug:
        QMessageLogger(nullptr, 0, nullptr, m_qtCategory.categoryName()).debug("%s", qUtf8Printable(text));
        break;
    case LogLevel::Info:
        QMessageLogger(nullptr, 0, nullptr, m_qtCategory.categoryName()).info("%s", qUtf8Printable(text));
        break;
    case LogLevel::Error:
        QMessageLogger(nullptr, 0, nullptr, m_qtCategory.categoryName()).critical("%s", qUtf8Printable(text));
        break;
    }
}

void Logger::logLazy(LogLevel level, const std::function<QString()> &make) const
{
    if (!LogSink::active() && !isEnabled(level))
        return;
    log(level, make());
}

HeldLogLines::Holding::Holding(HeldLogLines *held) : m_before(std::exchange(t_held, held)) {}

HeldLogLines::Holding::~Holding() { t_held = m_before; }

void HeldLogLines::send()
{
    std::vector<Line> lines = std::exchange(m_lines, {});
    for (const Line &line : lines)
        line.logger->log(line.level, line.text);
}

namespace LogSink {

int add(Callback callback)
{
    auto &registry = sinks();
    QMutexLocker lock(&registry.mutex);
    const int token = registry.nextToken++;
    registry.callbacks.emplace(token, std::move(callback));
    registry.count = static_cast<int>(registry.callbacks.size());
    return token;
}

void remove(int token)
{
    auto &registry = sinks();
    QMutexLocker lock(&registry.mutex);
    registry.callbacks.erase(token);
    registry.count = static_cast<int>(registry.callbacks.size());
}

bool active() { return sinks().count.load() > 0; }

} // namespace LogSink

} // namespace tq
