/*
 * Forwards both calls to the platform backend's login-item service and returns its answer
 * unchanged.
 */
#include "core/settings/LaunchAtLogin.h"

#include "platform/PlatformServices.h"

namespace quorvel {

std::optional<LaunchAtLoginError> setLaunchAtLogin(bool enabled)
{
    return platformServices().loginItem->setEnabled(enabled);
}

bool isLaunchAtLoginEnabled()
{
    return platformServices().loginItem->isEnabled();
}

} // namespace quorvel
