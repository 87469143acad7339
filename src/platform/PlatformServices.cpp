#include "platform/PlatformServices.h"

#include "base/Localization.h"
#include "platform/KeychainError.h"

namespace quorvel {

namespace {

class NoTokenStorage final : public TokenStorage {
public:
    // Coroutines, so that the failure comes out of the await, as a real storage's would.
    QCoro::Task<std::optional<QString>> read() override
    {
        throw KeychainError(KeychainError::noBackendAvailable);
        // Never reached, but it makes the function a coroutine; without any co_ statement the
        // throw would leave read() itself instead of coming out of the awaited task.
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString) override
    {
        throw KeychainError(KeychainError::noBackendAvailable);
        co_return;
    }
};

class NoLoginItem final : public LoginItemService {
public:
    std::optional<LaunchAtLoginError> setEnabled(bool enabled) override
    {
        // Turning off something that is never on succeeds, so only a request to enable reports a
        // failure.
        if (!enabled)
            return std::nullopt;
        return LaunchAtLoginError(localized(u"Не удалось включить запуск при входе: %@",
                                            localized(u"эта система не поддерживает автозапуск")));
    }
    bool isEnabled() const override { return false; }
};

PlatformServices standIns()
{
    return {
        [] { return std::make_shared<NoTokenStorage>(); },
        [] { return std::unique_ptr<TraceSink>(); },
        [](const QString &) { return std::unique_ptr<DiagnosticsSpool>(); },
        std::make_shared<NoLoginItem>(),
    };
}

PlatformServices &installed()
{
    static PlatformServices services = standIns();
    return services;
}

} // namespace

void installPlatformServices(PlatformServices services)
{
    PlatformServices &current = installed();
    if (services.tokenStorage)
        current.tokenStorage = std::move(services.tokenStorage);
    if (services.traceSink)
        current.traceSink = std::move(services.traceSink);
    if (services.diagnosticsSpool)
        current.diagnosticsSpool = std::move(services.diagnosticsSpool);
    if (services.loginItem)
        current.loginItem = std::move(services.loginItem);
}

const PlatformServices &platformServices()
{
    return installed();
}

} // namespace quorvel
