#pragma once

#include "platform/LaunchAtLoginError.h"

#include <optional>

namespace quorvel {

// Launch at login through the login-item service the platform backend installed (an XDG autostart
// entry on Linux), for the program page of the settings. Nothing is kept in the defaults: the state is
// read back from the system each time. A failure comes back unchanged, for the caller to show.
[[nodiscard]] std::optional<LaunchAtLoginError> setLaunchAtLogin(bool enabled);
bool isLaunchAtLoginEnabled();

} // namespace quorvel
