#include "platform/linux/SystemLogSink.h"

#include <QByteArray>

#include <syslog.h>

namespace quorvel {

namespace {

// The subsystem is this fixed text in every build, also in a development build.
constexpr const char *traceIdentifier = "app.quorvel.mac";

} // namespace

SystemLogSink::SystemLogSink()
{
    ::openlog(traceIdentifier, LOG_PID, LOG_USER);
}

void SystemLogSink::write(const QString &text)
{
    // Nothing is formatted when the debug level is masked out for this process.
    if ((::setlogmask(0) & LOG_MASK(LOG_DEBUG)) == 0)
        return;
    const QByteArray line = text.toUtf8();
    ::syslog(LOG_DEBUG, "[trace] %s", line.constData());
}

} // namespace quorvel
