#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Where crash and hang records wait for the next launch to upload them. Each running process claims a
// session of its own; records of sessions that are still alive are never delivered.
class DiagnosticsSpool {
public:
    virtual ~DiagnosticsSpool() = default;

    // Claims a session for this process. False when it cannot; the process then records nothing but
    // still delivers what it finds.
    virtual bool open() = 0;
    // Arms the handler of fatal signals, which writes a crash record into this session; it is disarmed
    // when the spool goes away. False when it is not open or a handler is already armed.
    virtual bool armCrashHandler(const QByteArray &appVersion) = 0;

    // The records that ended sessions left, in the order they are to be delivered.
    virtual QStringList pendingRecords() const = 0;
    // Reads a record and removes it before anyone looks inside. None when it cannot be read, is empty
    // or is larger than maxBytes (it is removed all the same).
    virtual std::optional<QByteArray> take(const QString &record, qint64 maxBytes) = 0;
    // Writes, or replaces in one piece, hang record `sequence` of this session. Safe on any thread once
    // open. The record's name for take(), or empty on failure.
    virtual QString writeHangRecord(int sequence, const QByteArray &contents) = 0;
};

} // namespace quorvel
