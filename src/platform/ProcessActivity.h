#pragma once

#include <QString>

#include <memory>

namespace quorvel {

// Keeps the system from going idle (screen saver, suspend) while the user dictates. Main thread.
class ProcessActivity {
public:
    // Opaque; an empty token is harmless to end.
    using Token = std::shared_ptr<void>;

    virtual ~ProcessActivity() = default;

    // Begins an activity with a reason the system may show. Returns at once and never fails: without
    // the system's service the activity is simply not held.
    virtual Token begin(const QString &reason) = 0;
    // Ends it; a token ended twice or an empty one changes nothing.
    virtual void end(const Token &token) = 0;
};

} // namespace quorvel
