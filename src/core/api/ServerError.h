#pragma once

#include <QString>
#include <QStringView>

#include <exception>
#include <string>

namespace quorvel {

// The one error of every backend operation: the server named an error code, answered with a status
// and no usable body, or never answered. Its message is shown to the user unchanged.
//
// Thrown as an exception by the QuorvelAPI operations; a cancelled request throws the async kit's
// cancellation error instead, never a ServerError. what() gives the message in UTF-8.
class ServerError : public std::exception {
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
    // The Russian message of one server error code; an unknown code is named in a generic message,
    // without control characters and cut to unknownCodeLimit UTF-16 units.
    static QString message(const QString &serverCode);
    static constexpr qsizetype unknownCodeLimit = 64;

    const char *what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const ServerError &a, const ServerError &b)
    {
        return a.m_kind == b.m_kind && a.m_code == b.m_code && a.m_status == b.m_status;
    }

private:
    ServerError(Kind kind, QString code, int status);

    Kind m_kind;
    QString m_code;
    int m_status;
    std::string m_what;
};

} // namespace quorvel
