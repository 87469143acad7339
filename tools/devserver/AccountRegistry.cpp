/*
 * Keeps accounts in a list searched by case-insensitive e-mail, and sessions in two token-keyed
 * hashes: live tokens map to their session, displaced tokens to their e-mail. login() clears the
 * account's earlier sessions before issuing a token, authorize() checks the live hash before the
 * revoked one, and logout() removes only live tokens.
 */
#include "AccountRegistry.h"

#include <QRandomGenerator>

namespace quorvel::devserver {

namespace {

const QString invalidCredentials = QStringLiteral("invalid_credentials");
const QString unauthorized = QStringLiteral("unauthorized");
const QString deviceRevoked = QStringLiteral("device_revoked");

} // namespace

void AccountRegistry::addAccount(const DevAccount &account)
{
    for (DevAccount &existing : m_accounts) {
        if (existing.email.compare(account.email, Qt::CaseInsensitive) == 0) {
            existing.password = account.password;
            return;
        }
    }
    m_accounts.append(account);
}

const DevAccount *AccountRegistry::find(const QString &email) const
{
    for (const DevAccount &account : m_accounts) {
        if (account.email.compare(email, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

std::variant<AccountRegistry::Issued, QString> AccountRegistry::login(const QString &email, const QString &password,
                                                                      const QString &deviceID)
{
    const DevAccount *account = find(email);
    if (!account || account->password != password)
        return invalidCredentials;

    // Sessions store the account's own e-mail spelling, so exact comparison finds them whatever
    // case the login used; every earlier session is erased, and other devices' tokens move to the
    // revoked hash.
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it->email != account->email) {
            ++it;
            continue;
        }
        if (it->deviceID != deviceID)
            m_revoked.insert(it.key(), it->email);
        it = m_live.erase(it);
    }
    const QString token = newToken();
    m_live.insert(token, Session{account->email, deviceID});
    return Issued{token, account->email};
}

std::variant<AccountRegistry::Session, QString> AccountRegistry::authorize(const QString &token) const
{
    const auto live = m_live.constFind(token);
    if (live != m_live.constEnd())
        return *live;
    if (m_revoked.contains(token))
        return deviceRevoked;
    return unauthorized;
}

bool AccountRegistry::logout(const QString &token)
{
    return m_live.remove(token) > 0;
}

QString AccountRegistry::newToken()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    // Eight 32-bit words give 32 random bytes, shown as 64 hex characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

} // namespace quorvel::devserver
