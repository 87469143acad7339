#pragma once

#include "base/DefaultsStore.h"
#include "base/async/SharedResult.h"
#include "core/account/AccountStore.h"
#include "core/api/ServerError.h"
#include "core/history/HistoryStore.h"
#include "core/settings/AppSettings.h"
#include "engine/badge/CursorBadge.h"
#include "engine/session/DictationController.h"
#include "platform/TokenStorage.h"
#include "support/EventLoop.h"
#include "support/FakeBadgeSurface.h"
#include "support/ManualTimerSource.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/DelayedCalls.h"
#include "ui/kit/Motion.h"

#include <QNetworkAccessManager>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel::test {

// The backend's rewrite as the settings' check sees it: every call noted, the answer held back while
// `gate` is set, then the rewrite or the error.
struct FakeProcessing {
    QList<std::pair<QString, ProcessingRequest>> calls;
    std::optional<SharedResult<>> gate;
    std::optional<QString> failureCode;

    static QCoro::Task<QString> answer(std::shared_ptr<FakeProcessing> self, QString text, ProcessingRequest request)
    {
        self->calls.append({text, request});
        if (self->gate) {
            QCoro::Task<void> waiting = self->gate->wait(std::stop_token());
            co_await waiting;
        }
        if (self->failureCode)
            throw ServerError::code(*self->failureCode);
        QString rewrite = QStringLiteral("REWRITE: ") + text;
        co_return rewrite;
    }
};

// A token storage that holds one token and never fails.
class StoredToken final : public TokenStorage {
public:
    explicit StoredToken(std::optional<QString> token) : m_token(std::move(token)) {}
    QCoro::Task<std::optional<QString>> read() override
    {
        std::optional<QString> token = m_token;
        co_return token;
    }
    QCoro::Task<void> write(QString token) override
    {
        m_token = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        co_return;
    }

private:
    std::optional<QString> m_token;
};

// A dictation controller over in-memory settings and history whose only dependency in use is the
// rewrite, a panel state with a trust the test sets, delayed calls the test moves, and an account store,
// signed in when asked (its status refresh goes to a closed local port and changes nothing).
class SettingsFixture {
public:
    // `email` is the address the account store remembers from an earlier login.
    explicit SettingsFixture(bool signedIn = false, std::optional<QString> email = std::nullopt)
        : settings(defaults, false), history(std::nullopt, clock), state(defaults, [this] { return trusted; })
    {
        if (email)
            defaults.setValue(QStringLiteral("accountEmail"), *email);
        ui::MotionDurations instant;
        instant.highlight = std::chrono::milliseconds(0);
        ui::setMotionDurations(instant);
        account = std::make_unique<AccountStore>(
            QuorvelAPI(&network, {QUrl(QStringLiteral("http://127.0.0.1:1/"))}), defaults,
            std::make_shared<StoredToken>(signedIn ? std::optional<QString>(QStringLiteral("token-1")) : std::nullopt));
        account->load();
        runUntil([this] { return account->isLoaded(); });
        DictationDependencies deps;
        deps.process = [processing = processing](QString text, ProcessingRequest request, std::stop_token) {
            return FakeProcessing::answer(processing, std::move(text), std::move(request));
        };
        BadgeTiming timing;
        timing.timers = std::make_shared<ManualTimerSource>();
        controller = std::make_unique<DictationController>(
            history, settings, account.get(), deps,
            std::make_unique<CursorBadge>([](BadgeState &) { return std::make_unique<FakeBadgeSurface>(); }, timing),
            nullptr, clock);
        state.requestKeyboard = [this] { notes << QStringLiteral("requestKeyboard"); };
        state.onTrustChange = [this](bool trust) { notes << QStringLiteral("trust %1").arg(trust); };
    }

    ~SettingsFixture()
    {
        // A check still waiting ends before the fake it awaits goes.
        if (processing->gate)
            processing->gate->set();
        drainEvents();
        ui::setMotionDurations({});
    }

    CustomMode addMode(const QString &name, const QString &instruction)
    {
        CustomMode mode = *settings.addCustomMode();
        mode.name = name;
        mode.instruction = instruction;
        settings.updateCustomMode(mode);
        return mode;
    }

    std::optional<CustomMode> stored(const QUuid &id) const
    {
        for (const CustomMode &mode : settings.customModes())
            if (mode.id == id)
                return mode;
        return std::nullopt;
    }

    QStringList names() const
    {
        QStringList found;
        for (const CustomMode &mode : settings.customModes())
            found << mode.name;
        return found;
    }

    ManualClock clock;
    MemoryDefaultsStore defaults;
    AppSettings settings;
    HistoryStore history;
    bool trusted = true;
    ui::PanelState state;
    ui::ManualDelayedCalls calls;
    QNetworkAccessManager network;
    std::unique_ptr<AccountStore> account;
    std::shared_ptr<FakeProcessing> processing = std::make_shared<FakeProcessing>();
    std::unique_ptr<DictationController> controller;
    QStringList notes;
};

} // namespace quorvel::test
