#pragma once

#include <QString>
#include <QtGlobal>

namespace quorvel {

// The failure of a token storage operation: our own code for what went wrong and the message that the
// secret store gave, if any. Thrown by TokenStorage::read and TokenStorage::write.
class KeychainError {
public:
    enum Status : qint32 {
        couldNotDelete = 1,
        accessDeniedByUser = 2,
        accessDenied = 3,
        noBackendAvailable = 4,
        notImplemented = 5,
        otherError = 6,
    };

    explicit KeychainError(qint32 status, QString storeMessage = {})
        : m_status(status), m_storeMessage(std::move(storeMessage))
    {
    }

    qint32 status() const { return m_status; }
    const QString &storeMessage() const { return m_storeMessage; }

    // The text shown for the error: the store's own message, or "код N" when it gave none.
    QString errorDescription() const;

    friend bool operator==(const KeychainError &, const KeychainError &) = default;

private:
    qint32 m_status;
    QString m_storeMessage;
};

} // namespace quorvel
