#pragma once

#include <QByteArray>
#include <QStringList>

#include <sys/types.h>

namespace quorvel::test {

// An Xvfb of the test's own, so that grabs, synthetic key presses and layout changes cannot meet
// those of tests running in parallel on the shared display. The server picks a free display number
// and reports it once it accepts clients.
class PrivateXServer {
public:
    // Extra arguments go after the defaults, so "-extension XTEST" takes XTEST away again.
    explicit PrivateXServer(const QStringList &extraArguments = {});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // ":N"
    QByteArray display() const { return m_display; }
    // Why the server did not start, for the test's message.
    QString failure() const { return m_failure; }

    // Runs setxkbmap against this server, e.g. setLayouts("us,ru") or setLayouts("us,us", ",dvorak").
    bool setLayouts(const QString &layouts, const QString &variants = {});

private:
    pid_t m_pid = -1;
    QByteArray m_display;
    QString m_failure;
};

} // namespace quorvel::test
