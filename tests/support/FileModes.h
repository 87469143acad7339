#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace quorvel::test {

// The permission bits of a file or folder (0600, 0755, ...); -1 when it does not exist.
inline int modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// Sets the process umask for the life of the object, so a test sees what the usual 022 would give.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

} // namespace quorvel::test
