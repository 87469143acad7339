#include "core/diagnostics/HangWatchdog.h"

#include "base/Timestamp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <mutex>

namespace quorvel {

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::rep steadyNow()
{
    return SteadyClock::now().time_since_epoch().count();
}

double seconds(SteadyClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

HangWatchdog::HangWatchdog(DiagnosticsSpool &spool, QByteArray appVersion, DiagnosticsConstants constants,
                           QObject *parent)
    : QObject(parent), m_spool(spool), m_appVersion(std::move(appVersion)), m_constants(constants)
{
    m_heartbeat.setInterval(m_constants.heartbeatInterval);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { m_lastBeat = steadyNow(); });
}

HangWatchdog::~HangWatchdog()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

void HangWatchdog::start()
{
    if (m_thread.joinable())
        return;
    m_lastBeat = steadyNow();
    m_heartbeat.start();
    m_thread = std::jthread([this](std::stop_token stop) { watch(std::move(stop)); });
}

void HangWatchdog::watch(std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    int sequence = 0;
    bool hung = false;
    SteadyClock::rep beatBeforeHang = 0;
    SteadyClock::time_point lastWrite;
    qint64 startedAt = 0;

    std::unique_lock lock(mutex);
    for (;;) {
        // Nothing notifies: this only sleeps, and wakes early when stop is requested.
        wake.wait_for(lock, stop, m_constants.watchdogInterval, [] { return false; });
        if (stop.stop_requested())
            return;
        const SteadyClock::time_point now = SteadyClock::now();
        const SteadyClock::rep beat = m_lastBeat.load();
        const SteadyClock::duration silence = now - SteadyClock::time_point(SteadyClock::duration(beat));
        if (!hung) {
            if (silence < m_constants.hangThreshold)
                continue;
            hung = true;
            beatBeforeHang = beat;
            startedAt = QDateTime::currentMSecsSinceEpoch() -
                        std::chrono::duration_cast<std::chrono::milliseconds>(silence).count();
            writeHangRecord(++sequence, startedAt, silence, false);
            lastWrite = now;
        } else if (beat != beatBeforeHang) {
            hung = false;
            const QString record =
                writeHangRecord(sequence, startedAt, SteadyClock::duration(beat - beatBeforeHang), true);
            if (!record.isEmpty())
                emit hangEnded(record);
        } else if (now - lastWrite >= m_constants.hangRecordUpdateInterval) {
            writeHangRecord(sequence, startedAt, silence, false);
            lastWrite = now;
        }
    }
}

QString HangWatchdog::writeHangRecord(int sequence, qint64 startedMSecsSinceEpoch, SteadyClock::duration duration,
                                      bool ended) const
{
    const QJsonObject hang{
        {QStringLiteral("durationSeconds"), seconds(duration)},
        {QStringLiteral("ended"), ended},
    };
    const QJsonObject record{
        {QStringLiteral("appVersion"), QString::fromUtf8(m_appVersion)},
        {QStringLiteral("processID"), QCoreApplication::applicationPid()},
        {QStringLiteral("date"),
         Timestamp::fromUnixSeconds(double(startedMSecsSinceEpoch) / 1000).secondsSinceReferenceDate},
        {QStringLiteral("hangDiagnostics"), QJsonArray{hang}},
    };
    return m_spool.writeHangRecord(sequence, QJsonDocument(record).toJson(QJsonDocument::Compact));
}

} // namespace quorvel
