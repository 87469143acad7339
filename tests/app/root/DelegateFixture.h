/*
 * Builds an AppDelegate whose parts are all in-memory fakes that write what is asked of them into
 * one shared, ordered log. Token storage, mouse trigger and hot-key backend log each call; the
 * backend can refuse chosen combinations and deliver presses to the handler the hot-key center
 * installed. parts() wires these fakes, counters for quits, opened URLs and memory releases, and a
 * factory for the dictation controller over the recording dependencies. make() builds the delegate
 * without starting it, and start() also starts it; the destructor cancels any dictation and drains
 * events before and after the delegate goes.
 */
#pragma once

#include "FakeHotKeyBackend.h"
#include "RecordingDependencies.h"

#include "app/root/AppDelegate.h"
#include "base/DefaultsStore.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "engine/badge/CursorBadge.h"
#include "engine/session/DictationController.h"
#include "platform/MouseTrigger.h"
#include "platform/TokenStorage.h"
#include "support/EventLoop.h"
#include "support/FakeBadgeSurface.h"

#include <QNetworkAccessManager>
#include <QStringList>

#include <map>
#include <set>

#include <memory>

namespace quorvel::test {

// Everything the delegate touches, as fakes that write what happens to them into one log, in order.
struct DelegateLog {
    QStringList entries;
    void note(const QString &entry) { entries << entry; }
};

class LoggingTokenStorage final : public TokenStorage {
public:
    // Every fake holds the same log through a shared pointer, so their entries interleave in call
    // order.
    explicit LoggingTokenStorage(std::shared_ptr<DelegateLog> log) : m_log(std::move(log)) {}
    std::optional<QString> stored;
    QCoro::Task<std::optional<QString>> read() override
    {
        // Logs each read; a stored nullopt means no token, so the account starts signed out.
        m_log->note(QStringLiteral("token read"));
        co_return stored;
    }
    QCoro::Task<void> write(QString token) override
    {
        // An empty token clears the stored one instead of storing an empty string.
        stored = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        co_return;
    }

private:
    std::shared_ptr<DelegateLog> m_log;
};

class LoggingMouseTrigger final : public MouseTrigger {
public:
    explicit LoggingMouseTrigger(std::shared_ptr<DelegateLog> log) : m_log(std::move(log)) {}
    bool start(int button) override
    {
        m_log->note(QStringLiteral("mouse start %1").arg(button));
        return true;
    }
    void stop() override {}
    void setHandlers(Handlers) override {}

private:
    std::shared_ptr<DelegateLog> m_log;
};

class LoggingHotKeyBackend final : public HotKeyBackend {
public:
    explicit LoggingHotKeyBackend(std::shared_ptr<DelegateLog> log) : m_log(std::move(log)) {}
    // Combinations (key code, modifiers) the window system refuses.
    std::set<std::pair<quint32, quint32>> refused;
    EventHandler handler;
    // The combinations held now, by identifier.
    std::map<quint32, HotKey> held;

    // The attempt is logged before the refusal check, so refused combinations still appear as
    // register lines.
    bool registerHotKey(quint32 identifier, quint32 keyCode, quint32 modifiers) override
    {
        m_log->note(QStringLiteral("register %1/%2").arg(keyCode).arg(modifiers));
        if (refused.count({keyCode, modifiers}))
            return false;
        // Only accepted combinations are held; a repeated identifier replaces its earlier key.
        held[identifier] = HotKey{keyCode, modifiers};
        return true;
    }
    void unregisterHotKey(quint32 identifier) override { held.erase(identifier); }
    void setEventHandler(EventHandler h) override { handler = std::move(h); }

    // The window system delivering a press or release of `key`; false when it is not held.
    bool fire(const HotKey &key, bool pressed)
    {
        // Delivers to the first held id whose key equals `key`, synchronously, so its effects are
        // visible on return.
        for (const auto &[id, heldKey] : held) {
            if (heldKey == key) {
                handler(id, pressed);
                return true;
            }
        }
        return false;
    }

private:
    std::shared_ptr<DelegateLog> m_log;
};

// A delegate over the fakes: settings and state in memory, the history in memory, a backend no request
// reaches, keys and mouse button recorded, a dictation controller over the recording dependencies.
class DelegateFixture {
public:
    DelegateFixture()
    {
        // These need `log`, which is declared first among the members and so is already made when
        // the body runs.
        storage = std::make_shared<LoggingTokenStorage>(log);
        auto hotKeyBackend = std::make_shared<LoggingHotKeyBackend>(log);
        // A raw pointer for the tests; the backend is owned through the shared pointer handed to
        // the hot-key center.
        backend = hotKeyBackend.get();
        center = std::make_unique<HotKeyCenter>(hotKeyBackend);
        dependencies.token = QStringLiteral("token-1");
    }

    // Cancelling and draining first lets work queued by the cancel run while the delegate still
    // exists; the second drain runs work queued by its destruction before the other members go.
    ~DelegateFixture()
    {
        if (delegate && delegate->hasDictation())
            delegate->dictation().cancel();
        drainEvents();
        delegate.reset();
        drainEvents();
    }

    AppParts parts()
    {
        AppParts made;
        made.defaults = &defaults;
        // Nothing listens there: a request fails at once as a network error.
        made.api = QuorvelAPI(&network, {QUrl(QStringLiteral("http://127.0.0.1:9/")), std::chrono::seconds(1)});
        made.tokenStorage = storage;
        // No history folder, so the history stays in memory.
        made.historyFolder = std::nullopt;
        made.hotKeys = center.get();
        made.mouseTrigger = std::make_shared<LoggingMouseTrigger>(log);
        // Read at each call, so a test can change `trusted` after start.
        made.isTrusted = [this] { return trusted; };
        made.makeDictation = [this](HistoryStore &history, AppSettings &settings, AccountStore &account) {
            // Logged when the delegate asks for its controller, which fixes the "dictation"
            // entry's place in the start-up order.
            log->note(QStringLiteral("dictation"));
            auto badge =
                std::make_unique<CursorBadge>([](BadgeState &) { return std::make_unique<FakeBadgeSurface>(); });
            auto controller = std::make_unique<DictationController>(history, settings, &account, dependencies.record(),
                                                                    std::move(badge), nullptr);
            controller->ownProcessID = 1;
            return controller;
        };
        // The extra entry is written only when the status item and every listed callback already
        // exist, so the start-up test checks them through the log.
        made.startCrashReporter = [this] {
            log->note(QStringLiteral("crash reporter"));
            // What steps 2 to 6 made and installed is there by now.
            if (delegate->hasStatusItem() && delegate->dictation().onStateChange && delegate->dictation().showPanel &&
                delegate->dictation().openSettings && delegate->dictation().onQuickStart &&
                delegate->panelState().performRemedy && delegate->panelState().checkForUpdates &&
                delegate->panelState().onTrustChange && delegate->account().onUpdateRequired)
                log->note(QStringLiteral("(status item made, callbacks installed)"));
        };
        made.openUrl = [this](const QUrl &url) { opened << url; };
        made.releaseFreeMemory = [this] { ++memoryReleases; };
        made.memoryReleaseDelay = memoryReleaseDelay;
        // No tray icon is made, while the tray is reported available.
        made.statusItem.makeTrayIcon = false;
        made.statusItem.trayAvailable = [] { return true; };
        return made;
    }

    // Makes the delegate without starting it.
    AppDelegate &make()
    {
        delegate = std::make_unique<AppDelegate>(parts());
        // Replaces the real quit with a counter, so tests can quit without ending the test run.
        delegate->quit = [this] { ++quits; };
        return *delegate;
    }
    AppDelegate &start()
    {
        make().start();
        return *delegate;
    }

    std::shared_ptr<DelegateLog> log = std::make_shared<DelegateLog>();
    QNetworkAccessManager network;
    MemoryDefaultsStore defaults;
    std::shared_ptr<LoggingTokenStorage> storage;
    LoggingHotKeyBackend *backend = nullptr;
    std::unique_ptr<HotKeyCenter> center;
    RecordingDependencies dependencies;
    bool trusted = true;
    QList<QUrl> opened;
    int quits = 0;
    int memoryReleases = 0;
    // Short, so tests can wait several delays quickly; the memory test waits five, 100 ms.
    std::chrono::milliseconds memoryReleaseDelay{20};
    // Declared last, so the delegate is destroyed before the network, center, backend and defaults
    // it points into.
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace quorvel::test
