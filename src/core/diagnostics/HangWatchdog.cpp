/*
 * Detects hangs of the main thread from a background thread. The main thread stamps m_awakeSince
 * each time it wakes and, where the spool can hook the loop's waits, resets it to a sentinel
 * before each wait; otherwise a heartbeat timer stands in for wakes. The watcher thread parks
 * while the loop sleeps, and after a wake it sleeps until the threshold. A wake stamp still
 * unchanged after the threshold counts as a hang. followHang rewrites that hang's record at a
 * fixed interval until the stamp changes, then writes a final ended record and emits hangEnded
 * with its path.
 */
#include "core/diagnostics/HangWatchdog.h"

#include "base/Timestamp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <limits>
#include <mutex>

namespace quorvel {

namespace {

using SteadyClock = std::chrono::steady_clock;

// m_awakeSince while the main thread sleeps in its loop.
constexpr SteadyClock::rep asleep = std::numeric_limits<SteadyClock::rep>::min();

SteadyClock::rep steadyNow()
{
    return SteadyClock::now().time_since_epoch().count();
}

SteadyClock::time_point timePoint(SteadyClock::rep count)
{
    return SteadyClock::time_point(SteadyClock::duration(count));
}

double seconds(SteadyClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Sleeps until `deadline`; only stop wakes it earlier.
void sleepUntil(const std::stop_token &stop, SteadyClock::time_point deadline)
{
    // The mutex and condition are local and nothing notifies them. With the always-false
    // predicate, only the deadline or a stop request returns, and condition_variable_any wakes the
    // wait when a stop is requested.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_until(lock, stop, deadline, [] { return false; });
}

} // namespace

HangWatchdog::HangWatchdog(DiagnosticsSpool &spool, QByteArray appVersion, DiagnosticsConstants constants,
                           QObject *parent)
    : QObject(parent), m_spool(spool), m_appVersion(std::move(appVersion)), m_constants(constants)
{
    // The timer runs only when the loop's waits cannot be watched, and each of its beats counts as
    // a wake.
    m_heartbeat.setInterval(m_constants.heartbeatInterval);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { mainLoopWoke(); });
}

HangWatchdog::~HangWatchdog()
{
    // The hook is removed first, so the main loop stops calling into a watchdog that is being
    // destroyed.
    if (m_watchesWaits)
        m_spool.watchMainLoop(nullptr);
    if (m_thread.joinable()) {
        m_thread.request_stop();
        // A watcher parked in the atomic wait does not see request_stop, so the word is bumped and
        // notified to wake it.
        m_parkWord.fetch_add(1);
        m_parkWord.notify_all();
        m_thread.join();
    }
}

void HangWatchdog::start()
{
    if (m_thread.joinable())
        return;
    // Start-up is a turn of the loop like any other: it counts from now.
    mainLoopWoke();
    // Without the hook, nothing ever stores asleep, so the watcher only sees heartbeats. A hang is
    // then a gap of more than hangThreshold between timer beats.
    m_watchesWaits = m_spool.watchMainLoop(this);
    if (!m_watchesWaits)
        m_heartbeat.start();
    m_thread = std::jthread([this](std::stop_token stop) { watch(std::move(stop)); });
}

void HangWatchdog::mainLoopWillWait() noexcept
{
    // m_lastTurn marks when the loop last turned; followHang uses it as the end of a hang.
    const SteadyClock::rep now = steadyNow();
    m_lastTurn.store(now);
    m_awakeSince.store(asleep);
}

void HangWatchdog::mainLoopWoke() noexcept
{
    const SteadyClock::rep now = steadyNow();
    m_lastTurn.store(now);
    m_awakeSince.store(now);
    // Read after the store (both sequentially consistent): either the watcher sees the wake before it
    // parks, or this sees it parked and wakes it.
    if (m_parked.load()) {
        m_parkWord.fetch_add(1);
        m_parkWord.notify_one();
    }
}

void HangWatchdog::park(const std::stop_token &stop)
{
    // The word is read before m_parked is set. A wake that bumps it in between makes wait(word)
    // return at once instead of being missed.
    const int word = m_parkWord.load();
    m_parked.store(true);
    // The stamp is checked again after announcing the park, so a wake stored before m_parked
    // became true is seen here and the thread does not sleep.
    if (m_awakeSince.load() == asleep && !stop.stop_requested())
        m_parkWord.wait(word);
    m_parked.store(false);
}

void HangWatchdog::watch(std::stop_token stop)
{
    int sequence = 0;
    while (!stop.stop_requested()) {
        const SteadyClock::rep awake = m_awakeSince.load();
        if (awake == asleep) {
            park(stop);
            continue;
        }
        // For example, a wake at 10 s with the default 2000 ms threshold gives a deadline of 12 s.
        // Any wait or wake before then changes m_awakeSince.
        const SteadyClock::time_point deadline = timePoint(awake) + m_constants.hangThreshold;
        if (SteadyClock::now() < deadline) {
            sleepUntil(stop, deadline);
            continue;
        }
        // Still the same wake after the whole threshold: the main thread never came back to its loop.
        if (m_awakeSince.load() == awake)
            followHang(stop, awake, ++sequence);
    }
}

void HangWatchdog::followHang(const std::stop_token &stop, SteadyClock::rep awakeSince, int sequence)
{
    const SteadyClock::time_point began = timePoint(awakeSince);
    const SteadyClock::duration silence = SteadyClock::now() - began;
    // The wall-clock start is now minus the steady silence: 2500 ms of silence at wall time T
    // gives T − 2500 ms.
    const qint64 startedAt =
        QDateTime::currentMSecsSinceEpoch() - std::chrono::duration_cast<std::chrono::milliseconds>(silence).count();
    writeHangRecord(sequence, startedAt, silence, false);
    for (;;) {
        sleepUntil(stop, SteadyClock::now() + m_constants.hangRecordUpdateInterval);
        if (stop.stop_requested())
            return;
        if (m_awakeSince.load() != awakeSince) {
            // Back in its loop: the hang lasted until that turn.
            const QString record = writeHangRecord(sequence, startedAt, timePoint(m_lastTurn.load()) - began, true);
            if (!record.isEmpty())
                emit hangEnded(record);
            return;
        }
        // The same sequence's record is rewritten with a growing duration, so a process killed
        // mid-hang leaves its latest length on disk.
        writeHangRecord(sequence, startedAt, SteadyClock::now() - began, false);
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
    // The spool's path for the record is returned. followHang treats an empty path as a failed
    // write and emits nothing.
    return m_spool.writeHangRecord(sequence, QJsonDocument(record).toJson(QJsonDocument::Compact));
}

} // namespace quorvel
