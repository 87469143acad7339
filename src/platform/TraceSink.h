#pragma once

#include <QString>

namespace quorvel {

// Where trace lines go. The live sink is the system log under the identifier "app.quorvel.mac" and
// the category "trace"; it may be called from any thread.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void write(const QString &text) = 0;
};

} // namespace quorvel
