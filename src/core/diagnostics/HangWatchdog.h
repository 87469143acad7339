#pragma once

#include "core/diagnostics/DiagnosticsConstants.h"
#include "platform/DiagnosticsSpool.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <thread>

namespace quorvel {

// Notices when the main thread stops turning its event loop.
//
// A timer on the main thread stamps a heartbeat; a thread of its own checks the stamp. When the main
// thread has been silent for the hang threshold, the watchdog writes a hang record to the spool (and
// keeps its duration up to date while the hang lasts, so a process killed in the middle still leaves a
// record for the next launch). When the main thread comes back, the record gets its final duration and
// hangEnded is emitted on the main thread.
class HangWatchdog : public QObject {
    Q_OBJECT
public:
    // `spool` is open and outlives the watchdog; its records are written from the watchdog's thread.
    HangWatchdog(DiagnosticsSpool &spool, QByteArray appVersion, DiagnosticsConstants constants,
                 QObject *parent = nullptr);
    ~HangWatchdog() override;

    void start();

signals:
    void hangEnded(const QString &record);

private:
    void watch(std::stop_token stop);
    // The record's name, or empty when it could not be written.
    QString writeHangRecord(int sequence, qint64 startedMSecsSinceEpoch, std::chrono::steady_clock::duration duration,
                            bool ended) const;

    DiagnosticsSpool &m_spool;
    const QByteArray m_appVersion;
    const DiagnosticsConstants m_constants;
    QTimer m_heartbeat;
    std::atomic<std::chrono::steady_clock::rep> m_lastBeat{0};
    std::jthread m_thread;
};

} // namespace quorvel
