#pragma once

#include "platform/PlatformServices.h"

namespace quorvel {

// The Linux services: the token in the Secret Service, launch at login as an XDG autostart entry, the
// diagnostics spool folder with the crash handler, trace lines in the system log.
PlatformServices linuxPlatformServices();

// Installs them; the application calls this once at start-up, on the main thread, before it creates
// the account store, the crash reporter or anything that traces.
void installLinuxPlatform();

} // namespace quorvel
