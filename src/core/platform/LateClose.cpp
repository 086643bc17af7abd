#include "LateClose.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tq {

namespace {

// The thread that closes, started on first use and kept as long as the
// process lives. Never destroyed, so that a file removed while the process
// ends still finds it; what is still open then the system closes.
class Closer
{
public:
    static Closer &instance()
    {
        static Closer *const closer = new Closer;
        return *closer;
    }

    // Whether the thread could be started; without it descriptors are
    // closed at once.
    bool running() const { return m_running; }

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

private:
    Closer()
    {
        try {
            std::thread([this] { run(); }).detach();
            m_running = true;
        } catch (const std::system_error &) {
        }
    }

    void run()
    {
        std::unique_lock locked(m_lock);
        for (;;) {
            m_changed.wait(locked, [this] { return !m_waiting.empty(); });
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
    bool m_running = false;
};

} // namespace

void LateClose::close(int fd)
{
    if (fd < 0)
        return;
    Closer &closer = Closer::instance();
    if (closer.running())
        closer.take(fd);
    else
        ::close(fd);
}

void LateClose::waitForAll() { Closer::instance().waitForAll(); }

} // namespace tq
