#pragma once

#include "platform/TokenStorage.h"

#include <QString>

namespace quorvel {

// The token in the user's secret service (Secret Service API: GNOME Keyring, KWallet; through
// QtKeychain): one item per service under the account "device-token", its secret the token's UTF-8
// bytes.
//
// The plain-text fallback of the library is never enabled: without a secret service the operations
// fail with KeychainError and the token is written nowhere else.
class KeychainTokenStorage final : public TokenStorage {
public:
    static inline const QString account = QStringLiteral("device-token");

    // Over the service of this build (keychainService()).
    KeychainTokenStorage();
    explicit KeychainTokenStorage(QString service);

    // A development build (bundle identifier ending in ".dev") keeps its item under its own bundle
    // identifier, apart from the release build's "app.quorvel.mac".
    static QString keychainService();
    static QString keychainServiceFor(const QString &bundleIdentifier);

    QString service() const { return m_service; }

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString token) override;

private:
    QString m_service;
};

} // namespace quorvel
