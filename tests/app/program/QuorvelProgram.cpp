/*
 * Gives each test a private home and runtime folder from temporary directories, and runs the real
 * program as a child process. The child's environment points HOME, every XDG folder and the API
 * base URL into that home. Standard output and error are merged and appended to m_output on each
 * output() call, so later calls return everything written so far. Waiting polls a condition
 * through runUntil with a time limit, and visibleWindows asks the external xdotool tool for
 * windows by the child's process id.
 */
#include "QuorvelProgram.h"

#include "support/EventLoop.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorvel::test {

ProgramHome::ProgramHome()
{
    QDir(m_runtime.path()).mkpath(QStringLiteral("."));
    // Limits the runtime folder to owner read, write and search (0700), the mode the XDG base
    // directory rules ask of XDG_RUNTIME_DIR.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ProgramHome::dataFolder() const
{
    // Matches XDG_DATA_HOME from environment() plus "Quorvel", e.g. home /tmp/h gives
    // /tmp/h/.local/share/Quorvel.
    return m_home.filePath(QStringLiteral(".local/share/Quorvel"));
}

QString ProgramHome::historyFile() const
{
    return QDir(dataFolder()).filePath(QStringLiteral("history.json"));
}

QProcessEnvironment ProgramHome::environment(const QString &apiBaseURL) const
{
    // Starts from the system environment so the display and session bus variables carry over; only
    // the keys below are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    env.insert(QStringLiteral("QUORVEL_API_BASE_URL"), apiBaseURL);
    // xdotool searches X windows, so the program is forced onto the X11 platform plugin for
    // visibleWindows to see it.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QuorvelProgram::QuorvelProgram(const ProgramHome &home, const QString &apiBaseURL)
{
    m_process.setProcessEnvironment(home.environment(apiBaseURL));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(binary(), {});
    m_process.waitForStarted(10000);
}

QuorvelProgram::~QuorvelProgram()
{
    // Only a still-running child is killed, then given up to 5 s to be reaped.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString QuorvelProgram::binary()
{
    return QStringLiteral(QUORVEL_PROGRAM);
}

QByteArray QuorvelProgram::output()
{
    // readAll drains the process buffer, so the result is appended to keep earlier output.
    m_output += m_process.readAll();
    return m_output;
}

bool QuorvelProgram::waitForEnd(std::chrono::milliseconds limit)
{
    return runUntil([this] { return m_process.state() == QProcess::NotRunning; }, limit);
}

QList<qint64> QuorvelProgram::visibleWindows() const
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"), QString::number(m_process.processId())});
    search.waitForFinished(5000);
    QList<qint64> windows;
    // Each stdout line is one window id; lines that do not parse as a number, such as the empty
    // one after the last newline, are skipped.
    for (const QByteArray &line : search.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const qint64 id = line.trimmed().toLongLong(&ok);
        if (ok)
            windows << id;
    }
    return windows;
}

void QuorvelProgram::terminate()
{
    m_process.terminate();
}

} // namespace quorvel::test
