#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quorvel::devserver {

struct DevAccount {
    QString email;
    QString password;
    friend bool operator==(const DevAccount &, const DevAccount &) = default;
};

// The accounts of the development backend and their sessions. One account has at most one live session:
// a login from another device revokes the previous device's token ("device_revoked"); a new login from
// the same device, or a logout, makes the old token simply unknown ("unauthorized").
class AccountRegistry {
public:
    struct Session {
        QString email;
        QString deviceID;
    };
    struct Issued {
        QString token;
        QString email;
    };

    // Adds an account or replaces the password of an existing one (e-mails compare case-insensitively).
    void addAccount(const DevAccount &account);
    QList<DevAccount> accounts() const { return m_accounts; }

    // A fresh random token, or the error code "invalid_credentials".
    std::variant<Issued, QString> login(const QString &email, const QString &password, const QString &deviceID);
    // The session of a token, or the error code "unauthorized" or "device_revoked".
    std::variant<Session, QString> authorize(const QString &token) const;
    // Ends the session of a live token; false when the token is not live.
    bool logout(const QString &token);

    static QString newToken();

private:
    const DevAccount *find(const QString &email) const;

    QList<DevAccount> m_accounts;
    QHash<QString, Session> m_live;    // token -> session
    QHash<QString, QString> m_revoked; // token -> e-mail, for tokens displaced by another device
};

} // namespace quorvel::devserver
