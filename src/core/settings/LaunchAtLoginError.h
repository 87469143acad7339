#pragma once

#include <QString>

namespace quorvel {

// Switching launch at login on or off failed; the message is shown to the user as it is.
struct LaunchAtLoginError {
    QString message;

    friend bool operator==(const LaunchAtLoginError &, const LaunchAtLoginError &) = default;
};

} // namespace quorvel
