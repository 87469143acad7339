/*
 * Starts this executable again as a separate clipboard owner and drives it through its standard
 * input, one byte per request; runIfAsked is that child's side.
 */
#include "ClipboardOwnerProcess.h"

#include "ClipboardOwner.h"

#include <QCoreApplication>

#include <cstring>
#include <unistd.h>

namespace {

constexpr const char *flag = "--own-clipboard";

} // namespace

ClipboardOwnerProcess::ClipboardOwnerProcess(const QByteArray &text)
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(flag), QString::fromUtf8(text)});
    m_process.waitForStarted();
}

ClipboardOwnerProcess::~ClipboardOwnerProcess()
{
    // End of input ends the child's read loop, so it exits; it is killed if it has not finished
    // after 5 s.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

void ClipboardOwnerProcess::take()
{
    m_process.write("t");
    m_process.waitForBytesWritten();
}

bool ClipboardOwnerProcess::runIfAsked(int argc, char **argv, int *status)
{
    if (argc != 3 || std::strcmp(argv[1], flag) != 0)
        return false;
    ClipboardOwner owner{QByteArray(argv[2])};
    char byte = 0;
    // Blocks for each byte; end of input or a read error ends the loop.
    while (::read(STDIN_FILENO, &byte, 1) == 1)
        owner.take();
    *status = 0;
    return true;
}
