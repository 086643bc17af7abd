#include "LogHold.h"

#include <utility>

namespace tq {

namespace {
thread_local std::vector<LogHold::Line> *t_held = nullptr;
} // namespace

LogHold::LogHold()
{
    Q_ASSERT(!t_held);
    t_held = &m_lines;
}

LogHold::~LogHold() { t_held = nullptr; }

std::vector<LogHold::Line> LogHold::take() { return std::exchange(m_lines, {}); }

void LogHold::send(const std::vector<Line> &lines)
{
    for (const Line &line : lines)
        line.logger->log(line.level, line.text);
}

std::vector<LogHold::Line> *LogHold::heldOnThisThread() { return t_held; }

} // namespace tq
