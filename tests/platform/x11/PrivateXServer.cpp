/*
 * Starts an Xvfb process for one test and learns which display it took. The constructor spawns it
 * with the write end of a pipe named in -displayfd, reads the newline-ended number from the read
 * end, and sets m_display to ":N" on success or m_failure otherwise. isRunning depends only on
 * m_display, and setLayouts aims setxkbmap at that display. The destructor stops and reaps
 * whatever process was spawned, even one that never reported a display.
 */
#include "PrivateXServer.h"

#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace quorvel::test {

namespace {

// Only guards against a server that never comes up; a working Xvfb answers in well under a second.
constexpr int startLimitMs = 15000;

} // namespace

PrivateXServer::PrivateXServer(const QStringList &extraArguments)
{
    int fds[2];
    if (pipe(fds) != 0) {
        m_failure = QStringLiteral("pipe failed");
        return;
    }
    // The child inherits the write end under the same number, since pipe() sets no close-on-exec
    // flag, and Xvfb is told that number as text.
    const std::string displayFd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb",       "-displayfd", displayFd, "-nolisten",  "tcp",       "-screen", "0",
                                     "320x240x24", "+extension", "XTEST",   "+extension", "XKEYBOARD", "-noreset"};
    for (const QString &argument : extraArguments)
        args.push_back(argument.toStdString());
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end at once means a server that exits without writing gives end
    // of file, which ends the read loop before the time limit.
    close(fds[1]);
    if (spawned != 0) {
        m_pid = -1;
        close(fds[0]);
        m_failure = QStringLiteral("Xvfb could not be started");
        return;
    }

    QByteArray number;
    pollfd waiting{fds[0], POLLIN, 0};
    while (!number.endsWith('\n')) {
        // The limit applies to each wait. EINTR retries, while a timeout or another error falls
        // through with got 0 and stops the loop.
        const int ready = poll(&waiting, 1, startLimitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        char buffer[32];
        const ssize_t got = ready > 0 ? read(fds[0], buffer, sizeof buffer) : 0;
        if (got <= 0)
            break;
        number.append(buffer, got);
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        m_failure = QStringLiteral("Xvfb did not report a display");
        return;
    }
    // A report of 7 followed by a newline gives ":7".
    m_display = ":" + number.trimmed();
}

PrivateXServer::~PrivateXServer()
{
    if (m_pid <= 0)
        return;
    // SIGTERM, then a blocking waitpid retried only on EINTR, so the child does not stay a zombie.
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool PrivateXServer::setLayouts(const QString &layouts, const QString &variants)
{
    QProcess setxkbmap;
    QStringList arguments = {QStringLiteral("-display"), QString::fromLatin1(m_display), QStringLiteral("-layout"),
                             layouts};
    if (!variants.isEmpty())
        arguments << QStringLiteral("-variant") << variants;
    setxkbmap.start(QStringLiteral("setxkbmap"), arguments);
    return setxkbmap.waitForFinished(startLimitMs) && setxkbmap.exitStatus() == QProcess::NormalExit &&
           setxkbmap.exitCode() == 0;
}

} // namespace quorvel::test
