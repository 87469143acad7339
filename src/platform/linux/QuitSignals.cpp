/*
 * Turns SIGTERM and SIGINT into a Qt signal through a socket pair. The handler writes the signal
 * number as one byte into the nonblocking write end. A socket notifier on the main thread reads
 * the bytes and emits quitRequested with the last one. Only the first instance in a process
 * installs anything, and its destructor restores the earlier handlers before it closes both ends.
 */
#include "platform/linux/QuitSignals.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr std::array<int, 2> caughtSignals{SIGTERM, SIGINT};

// Written by the handler, read on the main thread; -1 while no instance is installed.
int g_writeEnd = -1;
int g_readEnd = -1;
std::array<struct sigaction, caughtSignals.size()> g_previous{};

extern "C" void noteQuitSignal(int signalNumber)
{
    // The handler only calls write, one of the calls POSIX permits in a signal handler. It
    // restores errno so the interrupted code sees its own value.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe drops the byte: a quit is already pending then.
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (g_writeEnd >= 0) {
        qWarning("QuitSignals: already installed in this process");
        return;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        qWarning("QuitSignals: no socket pair (%s); SIGTERM and SIGINT end the process at once", strerror(errno));
        return;
    }
    g_readEnd = ends[0];
    g_writeEnd = ends[1];
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < caughtSignals.size(); ++i)
        ::sigaction(caughtSignals[i], &action, &g_previous[i]);
    m_installed = true;
}

QuitSignals::~QuitSignals()
{
    if (!m_installed)
        return;
    for (std::size_t i = 0; i < caughtSignals.size(); ++i)
        ::sigaction(caughtSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_readEnd);
    ::close(g_writeEnd);
    g_readEnd = g_writeEnd = -1;
}

void QuitSignals::readPending()
{
    unsigned char bytes[16];
    int last = 0;
    ssize_t count;
    // The read end is nonblocking, so the loop drains every pending byte and stops when nothing is
    // left. A burst of signals gives one emission, carrying the last signal.
    while ((count = ::read(g_readEnd, bytes, sizeof bytes)) > 0)
        last = bytes[count - 1];
    if (last != 0)
        emit quitRequested(last);
}

} // namespace quorvel
