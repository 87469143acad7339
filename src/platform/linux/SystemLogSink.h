#pragma once

#include "platform/TraceSink.h"

namespace quorvel {

// Trace lines in the system log (syslog, which journald collects) at the debug level, under the
// identifier "app.quorvel.mac" in every build and the category "trace". Safe on any thread.
class SystemLogSink final : public TraceSink {
public:
    SystemLogSink();
    void write(const QString &text) override;
};

} // namespace quorvel
