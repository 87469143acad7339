/*
 * Builds the Linux PlatformServices. It gives factories for the keychain token storage, the system
 * log sink and a diagnostics spool over a given folder, plus one XDG autostart entry that is made
 * at once and shared. installLinuxPlatform hands them all to installPlatformServices.
 */
#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/FileDiagnosticsSpool.h"
#include "platform/linux/KeychainTokenStorage.h"
#include "platform/linux/SystemLogSink.h"
#include "platform/linux/XdgAutostartEntry.h"

namespace quorvel {

PlatformServices linuxPlatformServices()
{
    return {
        [] { return std::make_shared<KeychainTokenStorage>(); },
        [] { return std::make_unique<SystemLogSink>(); },
        [](const QString &folder) { return std::make_unique<FileDiagnosticsSpool>(folder); },
        std::make_shared<XdgAutostartEntry>(XdgAutostartEntry::standard()),
    };
}

void installLinuxPlatform()
{
    installPlatformServices(linuxPlatformServices());
}

} // namespace quorvel
