/*
 * Builds two screenshot scenes of the application's shell: the panel shown on its own, and the
 * tray icon with its menu, both idle and during a dictation. Each scene makes a Shell whose
 * dictation controller has hooks that do nothing and a sign-in that never answers, so a dictation
 * it starts stays busy. The scenes drive the screen through Stage by showing or clicking, settling
 * and capturing, and then tidy up before the Shell is destroyed.
 */
#include "Scene.h"
#include "Stage.h"

#include "base/Clock.h"
#include "base/DefaultsStore.h"
#include "base/async/Sleep.h"
#include "core/history/HistoryStore.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "core/settings/AppSettings.h"
#include "engine/badge/CursorBadge.h"
#include "engine/session/DictationController.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"
#include "ui/badge/BadgeWindow.h"
#include "ui/controls/PanelState.h"
#include "ui/shell/PanelController.h"
#include "ui/shell/StatusItemController.h"
#include "ui/shell/Updater.h"

#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <memory>

namespace quorvel::screenshots {
namespace {

using namespace std::chrono_literals;

// A sign-in that never answers: a dictation started here stays in its first, busy phase until it is
// cancelled.
QCoro::Task<std::optional<QString>> tokenNeverComes(std::stop_token stop)
{
    co_await sleepFor(std::chrono::hours(1), stop);
    // Even when the wait ends, no token is handed back.
    co_return std::nullopt;
}

// Every hook answers with nothing: a hot key gets no id, there is no frontmost app, and the sound,
// activity and outcome callbacks ignore their calls.
DictationDependencies quietDependencies()
{
    DictationDependencies deps;
    deps.deviceToken = &tokenNeverComes;
    deps.registerHotKey = [](HotKey, std::function<void()>) { return std::optional<quint32>(); };
    deps.unregisterHotKey = [](quint32) {};
    deps.beginActivity = [] { return DictationDependencies::ActivityToken(); };
    deps.endActivity = [](DictationDependencies::ActivityToken) {};
    deps.playSound = [](const QString &) {};
    deps.frontmostApp = [] { return std::optional<qint32>(); };
    deps.signedOut = [] {};
    deps.updateRequired = [] {};
    deps.accessChanged = [] {};
    return deps;
}

// The shell's objects as the application makes them, over a dictation controller that never reaches
// the network and settings kept in memory.
struct Shell {
    MemoryDefaultsStore defaults;
    // Fields are built in declaration order, and each later one takes references to earlier ones
    // (settings to defaults, dictation to history and settings, panel to dictation and state), so
    // this order must stay.
    AppSettings settings{defaults};
    HistoryStore history{std::nullopt, Clock::system()};
    DictationController dictation{history,
                                  settings,
                                  nullptr,
                                  quietDependencies(),
                                  std::make_unique<CursorBadge>([](BadgeState &state) {
                                      // The badge makes its window only when asked for a surface.
                                      return std::unique_ptr<BadgeSurface>(std::make_unique<BadgeWindow>(state, false));
                                  }),
                                  nullptr};
    ui::PanelState state{defaults, [] { return true; }};
    ui::PanelController panel{dictation, state, defaults, false};
    ui::Updater updater{QString()};
};

QCoro::Task<void> panel(Stage &stage)
{
    Shell shell;
    shell.panel.show();
    // Not activated: the panel is only shown, then captured after it settles.
    co_await stage.showWindow(shell.panel.panel(), false);
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("panel-placeholder"));
    // Closes popups and deletes the windows the stage tracked while the Shell that owns their
    // content is still alive.
    stage.clear();
}

// The tray icon in trayer, an XEmbed tray host at the top right of the screen, and its menu opened by
// a right click while idle and while a dictation runs (started by a left click).
QCoro::Task<void> tray(Stage &stage)
{
    // The menu names the keys by the server's layout, as in the application.
    const auto layout = std::make_shared<x11::X11KeyboardLayout>(x11::XcbConnection::open());
    installKeyboardLayout(layout);
    // A shared_ptr to nothing whose deleter drops the layout when this frame ends, including the
    // early return below.
    const std::shared_ptr<void> uninstall(nullptr, [](void *) { installKeyboardLayout(nullptr); });

    QProcess host;
    // If trayer is not found, the program is empty, start fails, and the wait below runs out.
    host.setProgram(QStandardPaths::findExecutable(QStringLiteral("trayer")));
    host.setArguments(
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
         QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("28"),
         QStringLiteral("--SetDockType"), QStringLiteral("true"), QStringLiteral("--tint"), QStringLiteral("0x30343a"),
         QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"), QStringLiteral("0")});
    host.start();
    // Up to 100 polls of 50 ms, about five seconds.
    for (int i = 0; i < 100 && !QSystemTrayIcon::isSystemTrayAvailable(); ++i)
        co_await sleepFor(50ms);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr, "screenshots: no tray host (trayer) came up\n");
        co_return;
    }

    Shell shell;
    ui::StatusItemController item(shell.dictation, shell.settings, shell.panel, shell.updater);
    // Lets the left click below show the busy icon once the dictation starts.
    shell.dictation.onStateChange = [&item] { item.refreshIcon(); };
    const auto docked = [&item] {
        const QRect icon = item.trayIcon()->geometry();
        // Trayer sits at the top right, so an icon with a geometry in the right half of the
        // primary screen counts as docked.
        return !icon.isEmpty() && icon.x() > QGuiApplication::primaryScreen()->geometry().width() / 2;
    };
    // Not docked after about five seconds is not a failure; the scene goes on with whatever
    // geometry the icon has.
    for (int i = 0; i < 100 && !docked(); ++i)
        co_await sleepFor(50ms);
    co_await stage.settle(300ms);
    const QRect icon = item.trayIcon()->geometry();
    // The picture also takes in the icon with 6 pixels around it, next to the menu.
    const QRect around = icon.adjusted(-6, -6, 6, 6);

    // Button 3 is a right click, which opens the menu.
    co_await stage.clickScreen(icon.center(), 3);
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("tray-menu-idle"), around);
    co_await stage.key(QStringLiteral("Escape"));

    // A left click starts a dictation, which stays in its first phase because the token never
    // comes.
    co_await stage.clickScreen(icon.center(), 1);
    co_await stage.settle(300ms);
    co_await stage.clickScreen(icon.center(), 3);
    co_await stage.settle(300ms);
    co_await stage.capture(QStringLiteral("tray-menu-busy"), around);
    co_await stage.key(QStringLiteral("Escape"));

    // Ends the dictation before the Shell it lives in is destroyed; the tray host then gets up to
    // two seconds to exit.
    shell.dictation.cancel();
    co_await stage.settle();
    host.terminate();
    host.waitForFinished(2000);
}

} // namespace

QList<Scene> shellScenes()
{
    return {{QStringLiteral("panel"), false, &panel}, {QStringLiteral("tray"), false, &tray}};
}

} // namespace quorvel::screenshots
