#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <exception>

namespace quorvel {

// The failure of a token storage operation: our own code for what went wrong (one per kind of secret
// store failure) and the message that the secret store gave, if any. Thrown by TokenStorage::read and
// TokenStorage::write.
class KeychainError : public std::exception {
public:
    enum Status : qint32 {
        couldNotDelete = 1,
        accessDeniedByUser = 2,
        accessDenied = 3,
        noBackendAvailable = 4,
        notImplemented = 5,
        otherError = 6,
    };

    explicit KeychainError(qint32 status, QString storeMessage = {});

    qint32 status() const { return m_status; }
    const QString &storeMessage() const { return m_storeMessage; }

    // The text shown for the error, in Russian: our message for the kind of failure, then the store's
    // own words in parentheses. A status of no known kind shows the store's message, or "код N".
    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const KeychainError &a, const KeychainError &b)
    {
        return a.m_status == b.m_status && a.m_storeMessage == b.m_storeMessage;
    }

private:
    qint32 m_status;
    QString m_storeMessage;
    QByteArray m_what;
};

} // namespace quorvel
