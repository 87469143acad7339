#pragma once

#include "platform/TraceSink.h"

#include <QDateTime>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvel {

class Clock;
class DefaultsStore;

// The developer switch for diagnostic lines in the system log. Read once, on first use: on when the
// environment has QUORVEL_TRACE (any value, also empty), else the defaults flag "trace".
bool isTraceEnabled();

// Writes one line to the trace log when the switch is on; otherwise returns at once.
void writeTrace(const QString &text);

// The timing line of one recognition message, measured from the start of the attempt.
void traceRecognitionTiming(const QJsonObject &message, const QDateTime &attemptStart);

// The line traceRecognitionTiming writes, for a message received `wallSeconds` after the start.
QString recognitionTimingLine(const QJsonObject &message, double wallSeconds);

// The switch and its logger, with their sources made explicit so that tests can build their own.
class TraceLog {
public:
    using SinkFactory = std::function<std::unique_ptr<TraceSink>()>;

    TraceLog(QProcessEnvironment environment, const DefaultsStore *defaults, SinkFactory makeSink,
             const Clock *clock = nullptr);

    bool isEnabled();
    void write(const QString &text);
    void recognitionTiming(const QJsonObject &message, const QDateTime &attemptStart);
    bool hasSink() const;

    // The process-wide log over the real environment, the standard defaults and the platform's sink
    // (the system log).
    static TraceLog &shared();

private:
    QProcessEnvironment m_environment;
    const DefaultsStore *m_defaults;
    SinkFactory m_makeSink;
    const Clock *m_clock;
    std::once_flag m_switchOnce;
    bool m_enabled = false;
    mutable std::mutex m_sinkMutex;
    std::unique_ptr<TraceSink> m_sink;
};

} // namespace quorvel
