#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace quorvel {

// What the user is told about an error that ended a dictation, and the backend's code when the error
// came from the recognition server.
struct SessionFailure {
    QString message;
    std::optional<QString> serverCode;

    static SessionFailure of(const std::exception_ptr &error);

    friend bool operator==(const SessionFailure &, const SessionFailure &) = default;
};

} // namespace quorvel
