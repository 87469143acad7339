/*
 * Opens the lock file, creating it 0600 and close-on-exec, then tries a non-blocking exclusive
 * flock every timing.retry until it succeeds or timing.limit passes. Every failure leaves
 * isLocked() false with a message in m_error, and the destructor only closes the descriptor.
 */
#include "base/FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace quorvel {

FileLock::FileLock(const QString &lockPath, Timing timing)
{
    m_fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = qt_error_string(errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + timing.limit;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return;
        }
        // EWOULDBLOCK (held elsewhere) and EINTR mean try again; any other error ends the wait at
        // once.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = qt_error_string(errno);
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Reports EWOULDBLOCK explicitly because errno may hold EINTR from the last try.
            m_error = qt_error_string(EWOULDBLOCK);
            return;
        }
        std::this_thread::sleep_for(timing.retry);
    }
}

FileLock::~FileLock()
{
    // Closing the descriptor releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace quorvel
