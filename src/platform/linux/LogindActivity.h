#pragma once

#include "platform/ProcessActivity.h"

#include <QDBusConnection>

namespace quorvel {

// The activity as a logind idle inhibitor: org.freedesktop.login1.Manager.Inhibit("idle", ...,
// "block") gives a file descriptor that holds the inhibitor until it is closed. The call is made
// asynchronously so the dictation never waits for the bus; an activity ended before the answer
// closes the descriptor the moment it arrives. Without a bus or without logind nothing is held and
// nothing is reported.
class LogindActivity final : public ProcessActivity {
public:
    // The system bus, where logind lives; tests pass a bus with a stand-in service.
    explicit LogindActivity(QDBusConnection bus = QDBusConnection::systemBus(),
                            QString service = QStringLiteral("org.freedesktop.login1"));

    Token begin(const QString &reason) override;
    void end(const Token &token) override;

private:
    QDBusConnection m_bus;
    QString m_service;
};

} // namespace quorvel
