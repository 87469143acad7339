#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// Where the bearer token outlives the process. The account store depends only on this interface, so
// that tests can put another store in place of the secret service.
//
// The operations are asynchronous: they suspend the caller without blocking its thread. Both throw
// KeychainError on failure.
class TokenStorage {
public:
    virtual ~TokenStorage() = default;

    // The stored token, or none when nothing (or nothing usable) is stored.
    virtual QCoro::Task<std::optional<QString>> read() = 0;
    // Stores a non-empty token, replacing the stored one; the empty string erases the stored token,
    // and erasing when nothing is stored succeeds.
    virtual QCoro::Task<void> write(QString token) = 0;
};

} // namespace quorvel
