#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The folder where crash and hang records wait for the next launch to upload them.
//
// Every running process claims a session in the folder: a crash record file named after the session,
// created empty and locked (flock) for the life of the process. The crash handler writes into that file;
// the lock tells other processes that the session is alive, and the kernel drops it when the process
// ends, however it ends. Hang records carry the session in their names. Only records of sessions that
// have ended are delivered, so two processes sharing the folder never take each other's records.
//
// Names: "<session>.crash" and "<session>.<sequence>.hang", where the session is
// "<process id>-<start time in ms since 1970>-<number of sessions the process started before>".
class DiagnosticsSpool {
public:
    explicit DiagnosticsSpool(QString folder);
    ~DiagnosticsSpool();

    DiagnosticsSpool(const DiagnosticsSpool &) = delete;
    DiagnosticsSpool &operator=(const DiagnosticsSpool &) = delete;

    // "<generic data folder>/Quorvel/diagnostics" ("Quorvel Dev" for a development build).
    static QString defaultFolder();

    QString folder() const { return m_folder; }

    // Claims a session: makes the folder and the locked, empty crash record file. False when either
    // fails; the process then records nothing but still delivers what it finds.
    bool open();
    bool isOpen() const { return m_descriptor >= 0; }
    QString session() const { return m_session; }
    // The crash record file, open for writing; -1 before open.
    int crashRecordDescriptor() const { return m_descriptor; }

    static QString hangRecordPath(const QString &folder, const QString &session, int sequence);

    // The records that ended sessions left, oldest session first and within a session its hangs in
    // order, then its crash. The empty crash files of ended sessions are removed on the way.
    QStringList pendingRecords() const;

    // Reads a record and removes it before anyone looks inside, so that a record that upsets the reader
    // can never come back at the next launch. None when it cannot be read, is empty or is larger than
    // maxBytes (it is removed all the same).
    static std::optional<QByteArray> take(const QString &path, qint64 maxBytes);

    // Writes a record in one piece (a temporary file renamed over the old one).
    static bool writeRecord(const QString &path, const QByteArray &contents);

private:
    static bool isSessionAlive(const QString &crashRecordPath);

    QString m_folder;
    QString m_session;
    QString m_crashRecordPath;
    int m_descriptor = -1;
};

} // namespace quorvel
