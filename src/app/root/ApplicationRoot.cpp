/*
 * Assembles the whole application from the caller's options and the installed desktop platform,
 * then makes the delegate and runs its start-up. Options left empty fall back to the standard
 * settings store and history folder. Most parts are callbacks that capture platform objects, so
 * the delegate reaches focus checks, insertion trust, crash reporting and memory trimming through
 * plain functions.
 */
#include "app/root/ApplicationRoot.h"

#include "BuildConfig.h"
#include "app/live/LiveAssembly.h"
#include "base/FileDefaultsStore.h"
#include "core/diagnostics/CrashReporter.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "engine/insertion/Inserter.h"
#include "engine/session/DictationController.h"
#include "platform/x11/X11FocusModel.h"
#include "platform/x11/XcbConnection.h"

#include <QDesktopServices>
#include <QGuiApplication>

#include <malloc.h>

namespace quorvel {

std::unique_ptr<AppDelegate> launchApplication(ApplicationOptions options)
{
    // Installed before any part is made, because the callbacks below capture this platform and the
    // objects it hands out.
    const DesktopPlatform &platform = DesktopPlatform::install(std::move(options.platform));

    AppParts parts;
    // A null store falls back to the process-wide file store, a function-local static that lives
    // until the program ends.
    parts.defaults = options.defaults ? options.defaults : &FileDefaultsStore::standard();
    parts.api = options.api;
    parts.tokenStorage = std::move(options.tokenStorage);
    parts.historyFolder = options.historyFolder ? std::move(options.historyFolder) : HistoryStore::standardFolder();
    parts.hotKeys = &HotKeyCenter::shared();
    parts.mouseTrigger = platform.mouseTrigger();
    parts.isTrusted = [inserter = &platform.inserter()] { return inserter->isTrusted(); };
    // The panel's window is an X window of the same server only when the toolkit draws on X.
    if (platform.hasDisplay() && QGuiApplication::platformName() == QStringLiteral("xcb"))
        parts.holdsKeyboard = [connection = platform.connection()](const QWidget &window) {
            const bool holds =
                x11::X11FocusModel::holdsInputFocus(connection->connection(), xcb_window_t(window.winId()));
            connection->scheduleRead();
            return holds;
        };
    // Runs later, once the delegate passes in its history, settings and account. adjustParts
    // changes the finished live parts before the controller is built over them, so whatever it
    // changes is what the controller gets.
    parts.makeDictation = [&platform, api = options.api, adjust = std::move(options.adjustParts)](
                              HistoryStore &history, AppSettings &settings, AccountStore &account) {
        LiveDependencyParts live = makeLiveParts(api, platform);
        if (adjust)
            adjust(live);
        return makeLiveController(history, settings, account, HotKeyCenter::shared(), std::move(live), platform);
    };
    // With startCrashReporter false, both crash callbacks stay empty.
    if (options.startCrashReporter) {
        parts.startCrashReporter = [] { CrashReporter::shared().startCapture(); };
        parts.deliverCrashReports = [] { CrashReporter::shared().start(); };
    }
    // glibc keeps freed memory of every thread's arena; a dictation frees a few megabytes at its end.
    parts.releaseFreeMemory = [] { ::malloc_trim(0); };
    parts.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    parts.statusItem = std::move(options.statusItem);
    parts.updateFeed = QString::fromUtf8(build::updateFeed);

    auto delegate = std::make_unique<AppDelegate>(std::move(parts));
    delegate->start();
    return delegate;
}

} // namespace quorvel
