#pragma once

#include "platform/DiagnosticsSpool.h"
#include "platform/LoginItemService.h"
#include "platform/TokenStorage.h"
#include "platform/TraceSink.h"

#include <QString>

#include <functional>
#include <memory>

namespace quorvel {

// The live implementations of the system seams that the core layer reaches without knowing the
// operating system. The application installs a backend's services once at start-up, before anything
// uses them (installLinuxPlatform). Until then every seam is a stand-in that records, stores and logs
// nothing: the token storage fails with "no secret service", launch at login is off and cannot be
// switched on.
struct PlatformServices {
    std::function<std::shared_ptr<TokenStorage>()> tokenStorage;
    std::function<std::unique_ptr<TraceSink>()> traceSink;
    std::function<std::unique_ptr<DiagnosticsSpool>(const QString &folder)> diagnosticsSpool;
    std::shared_ptr<LoginItemService> loginItem;
};

// Main thread, at start-up. Seams left empty keep their stand-ins.
void installPlatformServices(PlatformServices services);
const PlatformServices &platformServices();

} // namespace quorvel
