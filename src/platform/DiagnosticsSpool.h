#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Told, on the main thread, when its event loop goes to sleep waiting for events and when it wakes up.
// Both are called on every turn of the loop: they must be cheap, never block and never throw.
class MainLoopObserver {
public:
    // The loop is about to sleep until an event comes.
    virtual void mainLoopWillWait() noexcept = 0;
    // The loop is back from its wait (or from a look that did not wait) and handles what came.
    virtual void mainLoopWoke() noexcept = 0;

protected:
    ~MainLoopObserver() = default;
};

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

    // Main thread. Tells `observer` when the main thread's event loop sleeps and wakes, so the hang
    // watchdog can tell an idle main thread from a hung one without waking it; null stops telling.
    // False when this event loop cannot be watched that way (the watchdog then has the loop beat).
    virtual bool watchMainLoop(MainLoopObserver *observer)
    {
        (void)observer;
        return false;
    }
};

} // namespace quorvel
