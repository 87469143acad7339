#pragma once

#include "DevServer.h"
#include "core/api/DeviceIdentifier.h"
#include "core/api/QuorvelAPI.h"
#include "platform/linux/KeychainTokenStorage.h"
#include "support/RunUntil.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace quorvel::bench {

// Signs the development account in on the backend at `base` and leaves its token in the keyring, where
// the program finds it at start.
inline bool storeDevelopmentToken(QNetworkAccessManager &network, const QUrl &base)
{
    const devserver::DevAccount developer = devserver::DevServer::defaultAccount();
    QuorvelAPI api(&network, {base});
    std::optional<QString> token;
    bool ended = false;
    QCoro::Task<QuorvelAPI::Login> login = api.login(developer.email, developer.password, deviceID());
    login.then(
        [&](QuorvelAPI::Login answer) {
            token = answer.token;
            ended = true;
        },
        [&](const std::exception &) { ended = true; });
    if (!runUntil([&] { return ended; }) || !token)
        return false;
    KeychainTokenStorage storage;
    std::optional<bool> stored;
    QCoro::Task<void> writing = storage.write(*token);
    writing.then([&] { stored = true; }, [&](const std::exception &) { stored = false; });
    return runUntil([&] { return stored.has_value(); }) && *stored;
}

} // namespace quorvel::bench
