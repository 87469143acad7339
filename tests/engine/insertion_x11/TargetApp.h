#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel::test {

// The paste target application run as another program on the test desktop, driven through its
// standard input and read through its standard output (see PasteTarget.h).
class TargetApp {
public:
    explicit TargetApp(const QStringList &arguments = {},
                       const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~TargetApp();

    qint32 pid() const { return qint32(m_process.processId()); }
    void send(const QByteArray &command);
    // Waits for a line that satisfies the predicate among those not yet taken; gives it, or none
    // when none came.
    std::optional<QByteArray> take(const std::function<bool(const QByteArray &)> &matches);
    bool take(const QByteArray &line);
    // Sends the command and waits for its answer.
    bool ask(const QByteArray &command, const QByteArray &answer);
    // The texts the named field held, in order, so far.
    QStringList texts(const QByteArray &field) const;
    // The clipboard as the application reads it: format -> bytes.
    QList<std::pair<QString, QByteArray>> clipboard();

private:
    void read();

    QProcess m_process;
    QByteArray m_partial;
    QList<QByteArray> m_lines;
    QList<QByteArray> m_seen;
};

} // namespace quorvel::test
