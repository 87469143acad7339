#pragma once

#include <QString>
#include <QStringView>

namespace quorvel {

// The one error of every backend operation: the server named an error code, answered with a status
// and no usable body, or never answered. Its message is shown to the user unchanged.
//
// Thrown as an exception by the QuorvelAPI operations; a cancelled request throws the async kit's
// cancellation error instead, never a ServerError.
class ServerError {
public:
    enum class Kind { code, unexpected, network };

    // The server answered with an error code (from an error body, or a code the client fixes itself).
    static ServerError code(QString serverCode) { return ServerError(Kind::code, std::move(serverCode), 0); }
    // The server answered with this HTTP status and no usable body (0 when the answer was not HTTP).
    static ServerError unexpected(int status) { return ServerError(Kind::unexpected, {}, status); }
    // No answer: no connection, time-out, any transport failure other than cancellation.
    static ServerError network() { return ServerError(Kind::network, {}, 0); }

    Kind kind() const { return m_kind; }
    // The server's code for Kind::code, else empty.
    const QString &serverCode() const { return m_code; }
    // The HTTP status for Kind::unexpected, else 0.
    int status() const { return m_status; }

    bool isCode(QStringView serverCode) const { return m_kind == Kind::code && m_code == serverCode; }
    // The session is no longer valid: the code "unauthorized" or "device_revoked".
    bool isSessionRevoked() const;

    // The Russian message shown for this error.
    QString errorDescription() const;
    // The Russian message of one server error code; an unknown code is named in a generic message.
    static QString message(const QString &serverCode);

    friend bool operator==(const ServerError &, const ServerError &) = default;

private:
    ServerError(Kind kind, QString code, int status) : m_kind(kind), m_code(std::move(code)), m_status(status) {}

    Kind m_kind;
    QString m_code;
    int m_status;
};

} // namespace quorvel
