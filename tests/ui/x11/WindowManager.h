#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace quorvel::test {

// openbox on the given display, started and then stopped with the object. It counts as running once it
// has announced itself on the root window (_NET_SUPPORTING_WM_CHECK) and manages a new window.
class WindowManager {
public:
    explicit WindowManager(const QByteArray &display);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool isRunning() const { return m_running; }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

} // namespace quorvel::test
