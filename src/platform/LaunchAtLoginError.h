#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvel {

// Switching launch at login on or off failed; the Russian message is shown to the user as it is.
class LaunchAtLoginError : public std::exception {
public:
    explicit LaunchAtLoginError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const LaunchAtLoginError &a, const LaunchAtLoginError &b)
    {
        return a.m_message == b.m_message;
    }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace quorvel
