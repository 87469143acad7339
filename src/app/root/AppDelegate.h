#pragma once

#include "base/DefaultsStore.h"
#include "core/account/AccountStore.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "engine/insertion/InsertOutcome.h"
#include "ui/controls/PanelState.h"
#include "ui/shell/StatusItemController.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class DictationController;
class HotKeyCenter;
class MouseTrigger;
class TokenStorage;
class TriggerRouter;

namespace ui {
class PanelController;
class Updater;
} // namespace ui

// What the application delegate is made over, besides what it makes itself. The application's are the
// live ones (see ApplicationRoot); tests give fakes.
struct AppParts {
    // The settings file: the settings, the account's e-mail, the panel's state and frame.
    DefaultsStore *defaults = nullptr;
    QuorvelAPI api;
    // Null: the installed platform's.
    std::shared_ptr<TokenStorage> tokenStorage;
    // The history's folder; none: the history is kept in memory only (tests).
    std::optional<QString> historyFolder;
    const Clock *clock = &Clock::system();
    // The registry of global keys (the process-wide one in the application).
    HotKeyCenter *hotKeys = nullptr;
    // Null: no mouse trigger on this system.
    std::shared_ptr<MouseTrigger> mouseTrigger;
    // Whether synthetic input and input devices are ours (X11 with XTEST).
    std::function<bool()> isTrusted;
    // Whether the window holds the keyboard as the window system sees it, also while a global key is
    // held (its grab takes the keyboard from the toolkit's view of the window). Null: the toolkit's
    // active window.
    std::function<bool(const QWidget &)> holdsKeyboard;
    // Makes the dictation controller over its live record.
    std::function<std::unique_ptr<DictationController>(HistoryStore &, AppSettings &, AccountStore &)> makeDictation;
    // Starts the diagnostics reporter's capture (the crash handler, the hang watchdog), at start-up.
    std::function<void()> startCrashReporter;
    // Uploads the reports earlier runs left; once the application is ready.
    std::function<void()> deliverCrashReports;
    // Gives the memory the process freed back to the system, a while after each dictation ended (its
    // audio, recognition and clipboard buffers are freed by then); null: nothing.
    std::function<void()> releaseFreeMemory;
    std::chrono::milliseconds memoryReleaseDelay{3000};
    // Opens a web page in the desktop's browser.
    std::function<void(const QUrl &)> openUrl;
    ui::StatusItemEnvironment statusItem;
    // The update feed of the build; empty: no updater.
    QString updateFeed;
};

// The application: it makes the long-lived objects, wires the callbacks between them, registers the
// global keys and keeps them in step with the settings, starts the mouse trigger and the loading of
// the account, opens the panel when the application is opened again or starts signed out, and ends a
// running dictation (keeping its words) before the program quits. Main thread; one per process.
//
// Made in the constructor, in this order: the settings, the account, the panel state, the history
// (which loads its file). Made on first use: the dictation controller, the panel controller, the
// updater, the tray icon and the trigger router. Everything it hands out holds it weakly.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(AppParts parts, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence; once.
    void start();
    // The application was opened again (a second launch): shows the panel.
    void reopen();
    // Ends the program: a running dictation first ends as Escape ends it, so its words are kept in the
    // history; then the event loop quits. `quit` null: QCoreApplication::exit. Once started, a quit
    // asked of the application object (QCoreApplication::quit) comes here too.
    void requestQuit();
    std::function<void()> quit;

    AppSettings &settings() { return m_settings; }
    AccountStore &account() { return m_account; }
    HistoryStore &history() { return m_history; }
    ui::PanelState &panelState() { return m_panelState; }
    DictationController &dictation();
    ui::PanelController &panel();
    ui::Updater &updater();
    ui::StatusItemController &statusItem();
    TriggerRouter &triggers();
    // What exists already (tests look at the order of making).
    bool hasDictation() const { return bool(m_dictation); }
    bool hasStatusItem() const { return bool(m_statusItem); }
    bool hasTriggers() const { return bool(m_triggers); }

    const QList<quint32> &hotKeyIDs() const { return m_hotKeyIDs; }
    // Re-registers the record, quick and panel keys from the settings and reports the refused ones.
    void registerHotKeys();
    void unregisterHotKeys();
    // How many times the keys were registered (tests count the re-registrations).
    int registrations() const { return m_registrations; }

    // The log line of an insertion's outcome.
    static QString describe(InsertOutcome outcome);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installMainMenu();
    void installDictationCallbacks();
    void installPanelStateCallbacks();
    void registerHotKey(const HotKey &key, std::function<void()> release, std::function<void()> press,
                        QStringList &failures);
    void quickKeyPressed();
    void panelKeyPressed();
    void observeHotKeySettings();
    void triggerSettingChanged();
    void showSettings();
    void hidePanelIfKey();
    void performRemedy(Remedy remedy);
    void quitWhenIdle();
    void logPhase();
    static QCoro::Task<void> showSettingsIfSignedOut(QPointer<AppDelegate> self);

    AppParts m_parts;
    AppSettings m_settings;
    AccountStore m_account;
    ui::PanelState m_panelState;
    HistoryStore m_history;
    std::unique_ptr<DictationController> m_dictation;
    QList<quint32> m_hotKeyIDs;
    std::unique_ptr<ui::PanelController> m_panel;
    std::unique_ptr<ui::Updater> m_updater;
    std::unique_ptr<ui::StatusItemController> m_statusItem;
    std::unique_ptr<TriggerRouter> m_triggers;

    QTimer m_memoryRelease;
    bool m_started = false;
    bool m_reregistrationScheduled = false;
    int m_registrations = 0;
    bool m_quitting = false;
    bool m_quitCalled = false;
};

} // namespace quorvel
