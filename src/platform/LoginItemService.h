#pragma once

#include "platform/LaunchAtLoginError.h"

#include <optional>

namespace quorvel {

// Whether the session starts the application when the user logs in. The state lives with the system
// (an autostart entry on Linux), never in the application's settings.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    // Registers the application (true) or removes it (false); the failure comes back unchanged.
    [[nodiscard]] virtual std::optional<LaunchAtLoginError> setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

} // namespace quorvel
