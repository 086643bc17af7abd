#pragma once

#include "Logger.h"

#include <QString>

#include <vector>

namespace tq {

// Keeps back the lines logged on the thread that made it, for as long as it
// lives, instead of sending them. Work done on another thread on behalf of
// one that logs in a fixed order hands its lines over with take(), and that
// thread sends them with send() where the work's lines belong in its order.
// Holds on one thread do not nest.
class LogHold
{
public:
    struct Line {
        const Logger *logger = nullptr;
        LogLevel level = LogLevel::Debug;
        QString text;
    };

    LogHold();
    ~LogHold();
    LogHold(const LogHold &) = delete;
    LogHold &operator=(const LogHold &) = delete;

    // The lines kept back so far, in the order they were logged.
    std::vector<Line> take();

    // Logs the lines on the calling thread, each through its own logger.
    static void send(const std::vector<Line> &lines);

private:
    friend class Logger;
    // The lines of the hold on the calling thread; null when there is none.
    static std::vector<Line> *heldOnThisThread();

    std::vector<Line> m_lines;
};

} // namespace tq
