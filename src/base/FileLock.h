#pragma once

#include <QString>

#include <chrono>

namespace quorvel {

// An exclusive advisory lock (flock) on a lock file, held for the life of the object, that keeps the
// read-change-replace of a shared file from interleaving with the same work in another process (or
// another instance in this one). The kernel drops the lock however its holder ends, so a crashed
// process never leaves a stale lock behind. The lock file itself stays; it is created 0600.
class FileLock {
public:
    struct Timing {
        // A holder keeps the lock only for one small write; a wait this long means it is stuck.
        std::chrono::milliseconds limit{2000};
        std::chrono::milliseconds retry{5};
    };

    // Waits for the lock up to timing.limit; isLocked() tells whether it was taken.
    FileLock(const QString &lockPath, Timing timing);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return m_locked; }
    // Why the lock was not taken, for messages.
    QString errorString() const { return m_error; }

private:
    int m_fd = -1;
    bool m_locked = false;
    QString m_error;
};

} // namespace quorvel
