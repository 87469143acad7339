#pragma once

#include "platform/DiagnosticsSpool.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The diagnostics spool as a folder (0700, its records 0600).
//
// Every running process claims a session in the folder: a crash record file named after the session,
// created empty and locked (flock) for the life of the process. The crash handler writes into that file;
// the lock tells other processes that the session is alive, and the kernel drops it when the process
// ends, however it ends. Hang records carry the session in their names. Only records of sessions that
// have ended are delivered, so two processes sharing the folder never take each other's records.
//
// Names: "<session>.crash" and "<session>.<sequence>.hang", where the session is
// "<process id>-<start time in ms since 1970>-<number of sessions the process started before>".
// Records are named by absolute paths, so a file name starting with ":" is never taken for one of Qt's
// resource paths.
class FileDiagnosticsSpool final : public DiagnosticsSpool {
public:
    explicit FileDiagnosticsSpool(const QString &folder);
    ~FileDiagnosticsSpool() override;

    FileDiagnosticsSpool(const FileDiagnosticsSpool &) = delete;
    FileDiagnosticsSpool &operator=(const FileDiagnosticsSpool &) = delete;

    // Absolute.
    QString folder() const { return m_folder; }

    // Makes the folder and the locked, empty crash record file.
    bool open() override;
    bool armCrashHandler(const QByteArray &appVersion) override;
    bool isOpen() const { return m_descriptor >= 0; }
    QString session() const { return m_session; }
    // The crash record file, open for writing; -1 before open.
    int crashRecordDescriptor() const { return m_descriptor; }

    // Oldest session first and within a session its hangs in order, then its crash. The empty crash
    // files of ended sessions are removed on the way.
    QStringList pendingRecords() const override;
    std::optional<QByteArray> take(const QString &record, qint64 maxBytes) override;
    QString writeHangRecord(int sequence, const QByteArray &contents) override;
    // Through GLib's main loop, which Qt's event dispatcher runs on this system (see GlibMainLoopWatch).
    bool watchMainLoop(MainLoopObserver *observer) override;

    static QString hangRecordPath(const QString &folder, const QString &session, int sequence);
    // Writes a record in one piece (a temporary file renamed over the old one), readable by its owner only.
    static bool writeRecord(const QString &path, const QByteArray &contents);

private:
    static bool isSessionAlive(const QString &crashRecordPath);

    QString m_folder;
    QString m_session;
    QString m_crashRecordPath;
    int m_descriptor = -1;
    bool m_armedCrashHandler = false;
};

} // namespace quorvel
