#pragma once

#include "core/diagnostics/DiagnosticsConstants.h"
#include "platform/DiagnosticsSpool.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace quorvel {

// Notices when the main thread stops turning its event loop.
//
// The main thread marks, from inside its own loop, when it goes to sleep waiting for events and when it
// wakes (the spool's watchMainLoop); a thread of its own waits for the main thread to have been awake,
// without coming back to its loop, for the hang threshold. A sleeping main thread is idle, not hung:
// the watcher then parks until the main thread next wakes, so an idle application wakes nobody. Where
// the loop cannot be watched, a main-thread timer beats instead and every beat counts as a wake.
//
// When the threshold passes, the watchdog writes a hang record to the spool (and keeps its duration up
// to date while the hang lasts, so a process killed in the middle still leaves a record for the next
// launch). When the main thread comes back, the record gets its final duration and hangEnded is emitted
// on the main thread.
class HangWatchdog : public QObject, private MainLoopObserver {
    Q_OBJECT
public:
    // `spool` is open and outlives the watchdog; its records are written from the watchdog's thread.
    HangWatchdog(DiagnosticsSpool &spool, QByteArray appVersion, DiagnosticsConstants constants,
                 QObject *parent = nullptr);
    ~HangWatchdog() override;

    // Main thread; once.
    void start();
    // Whether the main loop's waits are watched (else it beats).
    bool watchesWaits() const { return m_watchesWaits; }

signals:
    void hangEnded(const QString &record);

private:
    using SteadyClock = std::chrono::steady_clock;

    void mainLoopWillWait() noexcept override;
    void mainLoopWoke() noexcept override;

    void watch(std::stop_token stop);
    // Sleeps until the main thread wakes from its wait (or stop).
    void park(const std::stop_token &stop);
    // Follows one hang from its detection to its end (or stop).
    void followHang(const std::stop_token &stop, SteadyClock::rep awakeSince, int sequence);
    // The record's name, or empty when it could not be written.
    QString writeHangRecord(int sequence, qint64 startedMSecsSinceEpoch, SteadyClock::duration duration,
                            bool ended) const;

    DiagnosticsSpool &m_spool;
    const QByteArray m_appVersion;
    const DiagnosticsConstants m_constants;
    QTimer m_heartbeat;
    bool m_watchesWaits = false;
    // When the main thread last woke and has not slept since; `asleep` while it waits for events.
    std::atomic<SteadyClock::rep> m_awakeSince{0};
    // When the main thread last went to sleep or woke.
    std::atomic<SteadyClock::rep> m_lastTurn{0};
    // The watcher sleeps without a deadline; a wake must tell it (through m_parkWord).
    std::atomic<bool> m_parked{false};
    std::atomic<int> m_parkWord{0};
    std::jthread m_thread;
};

} // namespace quorvel
