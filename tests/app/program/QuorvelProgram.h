#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace quorvel::test {

// The user's folders of one test: a home with its configuration and data folders and a runtime folder,
// so the program's settings, history, lock and socket never meet those of the user or of other tests.
class ProgramHome {
public:
    ProgramHome();
    QString home() const { return m_home.path(); }
    QString runtime() const { return m_runtime.path(); }
    // Where the program keeps its history file.
    QString dataFolder() const;
    QString historyFile() const;
    // The environment to start the program in, on the current display and session bus, talking to
    // `apiBaseURL`.
    QProcessEnvironment environment(const QString &apiBaseURL) const;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_runtime;
};

// The real `quorvel` program, started in a ProgramHome. Its output is collected as it comes.
class QuorvelProgram {
public:
    QuorvelProgram(const ProgramHome &home, const QString &apiBaseURL);
    ~QuorvelProgram();

    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }
    // Everything the program wrote so far (standard output and error).
    QByteArray output();
    bool outputContains(const QByteArray &text) { return output().contains(text); }
    // Waits until it ended; false when it did not within `limit`.
    bool waitForEnd(std::chrono::milliseconds limit);
    // The program's windows that are mapped now (xdotool), by X window id.
    QList<qint64> visibleWindows() const;
    // Sends SIGTERM, as the session does at logout.
    void terminate();

    static QString binary();

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace quorvel::test
