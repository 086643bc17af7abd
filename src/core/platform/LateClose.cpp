#include "LateClose.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tq {

namespace {

// The thread that closes, started on first use and joined when the process
// ends, after the descriptors still waiting are closed.
class Closer
{
public:
    static Closer &instance()
    {
        static Closer closer;
        return closer;
    }

    void take(int fd)
    {
        {
            const std::lock_guard locked(m_lock);
            m_waiting.push_back(fd);
        }
        m_changed.notify_all();
    }

    void waitForAll()
    {
        std::unique_lock locked(m_lock);
        m_changed.wait(locked, [this] { return m_waiting.empty() && !m_closing; });
    }

    ~Closer()
    {
        {
            const std::lock_guard locked(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    Closer() : m_thread([this] { run(); }) {}

    void run()
    {
        std::unique_lock locked(m_lock);
        for (;;) {
            m_changed.wait(locked, [this] { return m_stopping || !m_waiting.empty(); });
            if (m_waiting.empty())
                return;
            std::vector<int> fds;
            fds.swap(m_waiting);
            m_closing = true;
            locked.unlock();
            for (int fd : fds)
                ::close(fd);
            locked.lock();
            m_closing = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_waiting;
    bool m_closing = false;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once everything above is made
};

} // namespace

void LateClose::close(int fd)
{
    if (fd >= 0)
        Closer::instance().take(fd);
}

void LateClose::waitForAll() { Closer::instance().waitForAll(); }

} // namespace tq
