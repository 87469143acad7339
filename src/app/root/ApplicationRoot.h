#pragma once

#include "app/live/DesktopPlatform.h"
#include "app/root/AppDelegate.h"
#include "core/api/QuorvelAPI.h"
#include "engine/session/LiveDependencies.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class TokenStorage;

// The one composition of the application, for the program and for every test and benchmark that runs
// it whole. launchApplication installs the desktop platform (in its order, once per process), makes
// the application delegate over the live parts and runs its start-up; nothing else is needed before
// the event loop. What a test or benchmark may change is listed here; everything else is the
// application's own.
struct ApplicationOptions {
    DesktopPlatform::Options platform;
    // The settings file; null: the standard one (~/.config/Quorvel/<bundle id>.json).
    DefaultsStore *defaults = nullptr;
    // The backend; the default one sends to the build's base URL or $QUORVEL_API_BASE_URL.
    QuorvelAPI api;
    // Null: the platform's (the Secret Service).
    std::shared_ptr<TokenStorage> tokenStorage;
    // None: the standard history folder.
    std::optional<QString> historyFolder;
    // Changes the live parts before the controller is made over them (a benchmark notes each step).
    std::function<void(LiveDependencyParts &)> adjustParts;
    bool startCrashReporter = true;
    ui::StatusItemEnvironment statusItem;
};

// Installs the platform, makes the application and starts it. Main thread, after the application
// object exists; once per process.
std::unique_ptr<AppDelegate> launchApplication(ApplicationOptions options = {});

} // namespace quorvel
