/*
 * Runs the paste target program as a child process and talks to it line by line: commands go to
 * its standard input, and each line it prints is kept twice, in m_lines for take to consume and in
 * m_seen for texts to read as a whole history. Waiting is done by spinning the event loop, so the
 * output handler keeps running while a test waits.
 */
#include "TargetApp.h"

#include "support/EventLoop.h"

namespace quorvel::test {

TargetApp::TargetApp(const QStringList &arguments, const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { read(); });
    m_process.start(QStringLiteral(QUORVEL_PASTE_TARGET), arguments);
    m_process.waitForStarted();
}

TargetApp::~TargetApp()
{
    // The application may be asking us for the clipboard: keep serving it while it ends.
    m_process.closeWriteChannel();
    // Closing standard input lets the program end by itself; runUntil keeps events flowing for up
    // to 5 seconds before it is killed.
    if (!runUntil([this] { return m_process.state() == QProcess::NotRunning; }, std::chrono::seconds(5))) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void TargetApp::read()
{
    // A read can end mid-line; m_partial keeps the tail until its newline arrives. For "cop" then
    // "ied\nre", the line "copied" is kept and "re" waits.
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(end);
        m_lines.append(line);
        m_seen.append(line);
        m_partial.remove(0, end + 1);
    }
}

void TargetApp::send(const QByteArray &command)
{
    m_process.write(command + '\n');
}

// Each pass rescans the lines not yet taken; the first match is removed, so two takes of the same
// answer need two such lines. Gives none when runUntil's default time runs out.
std::optional<QByteArray> TargetApp::take(const std::function<bool(const QByteArray &)> &matches)
{
    std::optional<QByteArray> found;
    runUntil([&] {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (matches(m_lines.at(i))) {
                found = m_lines.takeAt(i);
                return true;
            }
        }
        return false;
    });
    return found;
}

bool TargetApp::take(const QByteArray &line)
{
    return take([&](const QByteArray &candidate) { return candidate == line; }).has_value();
}

// An earlier answer left untaken also satisfies the wait.
bool TargetApp::ask(const QByteArray &command, const QByteArray &answer)
{
    send(command);
    return take(answer);
}

// Matches lines of the form "text <field> <base64>" and decodes them as UTF-8; reading m_seen
// means lines already taken still count.
QStringList TargetApp::texts(const QByteArray &field) const
{
    QStringList texts;
    const QByteArray prefix = "text " + field + ' ';
    for (const QByteArray &line : m_seen)
        if (line.startsWith(prefix))
            texts.append(QString::fromUtf8(QByteArray::fromBase64(line.mid(prefix.size()))));
    return texts;
}

// The dump arrives as "clipboard <format> <base64>" lines closed by "dump end"; if the end never
// comes, the formats read so far are given. A missing field reads as empty through value.
QList<std::pair<QString, QByteArray>> TargetApp::clipboard()
{
    send("dump");
    QList<std::pair<QString, QByteArray>> formats;
    while (true) {
        const std::optional<QByteArray> line = take(
            [](const QByteArray &candidate) { return candidate.startsWith("clipboard ") || candidate == "dump end"; });
        if (!line || *line == "dump end")
            return formats;
        const QList<QByteArray> parts = line->split(' ');
        formats.append({QString::fromUtf8(parts.value(1)), QByteArray::fromBase64(parts.value(2))});
    }
}

} // namespace quorvel::test
