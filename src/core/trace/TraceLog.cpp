/*
 * Decides once per log whether tracing is on and, when it is, writes lines to a sink created on
 * the first write. The environment variable wins over the defaults flag, and the decision is
 * cached, so a later change to either has no effect on a running log. The free functions go
 * through the shared process-wide instance.
 */
#include "core/trace/TraceLog.h"

#include "base/Clock.h"
#include "base/DefaultsStore.h"
#include "base/FileDefaultsStore.h"
#include "base/JsonFormat.h"
#include "platform/PlatformServices.h"

#include <QJsonArray>

#include <limits>

namespace quorvel {

namespace {

// An integral number that fits 64 bits; anything else (a fraction, 1e300, NaN) is not one.
std::optional<qint64> integerMember(const QJsonObject &message, const QString &key)
{
    return json::toInteger(message.value(key), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

} // namespace

QString recognitionTimingLine(const QJsonObject &message, double wallSeconds)
{
    // A missing, fractional or out-of-range field prints as -1.
    const qint64 proc = integerMember(message, QStringLiteral("total_audio_proc_ms")).value_or(-1);
    const qint64 final = integerMember(message, QStringLiteral("final_audio_proc_ms")).value_or(-1);

    int tailTokens = 0;
    const QJsonValue tokens = message.value(QStringLiteral("tokens"));
    if (tokens.isArray()) {
        const QJsonArray array = tokens.toArray();
        bool allObjects = true;
        for (const QJsonValue &token : array)
            allObjects = allObjects && token.isObject();
        // Tail tokens are counted only when every element is an object; one other element leaves
        // the count at 0. A token whose is_final is absent, not a boolean or false counts as tail.
        if (allObjects) {
            for (const QJsonValue &token : array) {
                const QJsonValue isFinal = token.toObject().value(QStringLiteral("is_final"));
                if (!(isFinal.isBool() && isFinal.toBool()))
                    ++tailTokens;
            }
        }
    }
    // QString::asprintf formats independently of the locale: the decimal point is always a dot.
    return QString::asprintf("soniox wall=%.2f proc=%lld final=%lld tailTokens=%d", wallSeconds,
                             static_cast<long long>(proc), static_cast<long long>(final), tailTokens);
}

TraceLog::TraceLog(QProcessEnvironment environment, const DefaultsStore *defaults, SinkFactory makeSink,
                   const Clock *clock)
    : m_environment(std::move(environment)), m_defaults(defaults), m_makeSink(std::move(makeSink)),
      m_clock(clock ? clock : &Clock::system())
{
}

bool TraceLog::isEnabled()
{
    // call_once lets the first caller decide for all threads; later calls read the cached
    // m_enabled.
    std::call_once(m_switchOnce, [this] {
        if (m_environment.contains(QStringLiteral("QUORVEL_TRACE")))
            m_enabled = true;
        else
            m_enabled = m_defaults && m_defaults->flag(QStringLiteral("trace")).value_or(false);
    });
    return m_enabled;
}

void TraceLog::write(const QString &text)
{
    if (!isEnabled())
        return;
    std::lock_guard lock(m_sinkMutex);
    // Made lazily under the lock, so concurrent writers create one sink; a factory that returns
    // null is tried again on the next write.
    if (!m_sink)
        m_sink = m_makeSink();
    if (m_sink)
        m_sink->write(text);
}

void TraceLog::recognitionTiming(const QJsonObject &message, const QDateTime &attemptStart)
{
    if (!isEnabled())
        return;
    // Milliseconds from the attempt start to the clock's now, so 1530 ms becomes 1.53 s.
    const double wall = static_cast<double>(attemptStart.msecsTo(m_clock->now())) / 1000.0;
    write(recognitionTimingLine(message, wall));
}

bool TraceLog::hasSink() const
{
    std::lock_guard lock(m_sinkMutex);
    return m_sink != nullptr;
}

TraceLog &TraceLog::shared()
{
    static TraceLog log(QProcessEnvironment::systemEnvironment(), &FileDefaultsStore::standard(),
                        [] { return platformServices().traceSink(); });
    return log;
}

bool isTraceEnabled()
{
    return TraceLog::shared().isEnabled();
}

void writeTrace(const QString &text)
{
    TraceLog::shared().write(text);
}

void traceRecognitionTiming(const QJsonObject &message, const QDateTime &attemptStart)
{
    TraceLog::shared().recognitionTiming(message, attemptStart);
}

} // namespace quorvel
