#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvel {

// Why a recognition attempt failed. The message is shown to the user unchanged.
class RecognitionError : public std::exception {
public:
    enum class Kind { unavailable, server, cannotConnect, connectionLost, finishTimedOut };

    static RecognitionError unavailable(int status);
    static RecognitionError server(QString code);
    static RecognitionError cannotConnect();
    static RecognitionError connectionLost();
    static RecognitionError finishTimedOut();

    Kind kind() const { return m_kind; }
    // The upgrade's HTTP status for Kind::unavailable, else 0.
    int status() const { return m_status; }
    // The server's error code for Kind::server, else empty.
    const QString &code() const { return m_code; }

    QString errorDescription() const;
    // The case name and its payload, "server(code: busy)": for the trace log, never shown.
    QString debugDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const RecognitionError &a, const RecognitionError &b)
    {
        return a.m_kind == b.m_kind && a.m_status == b.m_status && a.m_code == b.m_code;
    }

private:
    RecognitionError(Kind kind, int status, QString code);

    Kind m_kind;
    int m_status;
    QString m_code;
    QByteArray m_what;
};

} // namespace quorvel
