#pragma once

#include "base/Clock.h"
#include "engine/recognition/Recognition.h"
#include "engine/session/DictationDependencies.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

namespace quorvel {

// One dictation from the press to the last recognised word: token, permission, microphone, activity,
// Escape key, recognition. It reports through one event callback and ends with an Outcome, having
// released everything it took. Main thread only; owned through a shared pointer by whoever runs it.
class DictationSession {
public:
    struct Event {
        enum class Kind { update, recording, finishing };
        Kind kind = Kind::update;
        Recognition recognition; // for update

        static Event update(Recognition recognition) { return {Kind::update, std::move(recognition)}; }
        static Event recording() { return {Kind::recording, {}}; }
        static Event finishing() { return {Kind::finishing, {}}; }
        friend bool operator==(const Event &, const Event &) = default;
    };

    struct Outcome {
        enum class Kind { completed, finishedEarly, cancelled, signedOut, noMicrophoneAccess, failure };
        Kind kind = Kind::completed;
        // For failure: the error's message, and the recognition server's code when it sent one.
        QString message;
        std::optional<QString> serverCode;

        static Outcome of(Kind kind) { return {kind, {}, std::nullopt}; }
        static Outcome failure(QString message, std::optional<QString> serverCode)
        {
            return {Kind::failure, std::move(message), std::move(serverCode)};
        }
        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    DictationSession(DictationDependencies deps, std::optional<QString> deviceUID, std::function<void(Event)> onEvent,
                     const Clock &clock = Clock::system());
    DictationSession(const DictationSession &) = delete;
    DictationSession &operator=(const DictationSession &) = delete;

    // Runs the dictation; never throws. `stop` is the running task's token: its stop cancels the
    // dictation. Called once.
    QCoro::Task<Outcome> run(std::function<void()> onEscape, std::stop_token stop);

    // Finishes the recording normally: the microphone stops and recognition finishes what it got.
    // Effective once; before the microphone is open it takes effect as soon as it opens.
    void stop();

    // Unregisters every held hot key, in order, and empties the list.
    void releaseHotKeys();

    const DictationDependencies &deps() const { return m_deps; }
    // The hot keys released at the end: Escape, and the keys the controller adds.
    QList<quint32> &hotKeys() { return m_hotKeys; }
    const QList<quint32> &hotKeys() const { return m_hotKeys; }
    // A cancellation while this is set ends the dictation as finishedEarly.
    bool finishingEarly() const { return m_finishingEarly; }
    void setFinishingEarly(bool on) { m_finishingEarly = on; }
    bool stopRequested() const { return m_stopRequested; }
    bool isMicrophoneOpen() const { return m_microphoneOpen; }

    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    std::optional<QDateTime> stoppedAt() const { return m_stoppedAt; }
    // The application in front when the recording was stopped.
    std::optional<qint32> stoppedInApp() const { return m_stoppedInApp; }
    // Seconds recorded: none before recording began; up to now while not stopped; never negative.
    std::optional<double> duration() const;

private:
    Outcome cancelledOutcome() const;
    Outcome endBeforeMicrophone(Outcome outcome);
    // The token or the permission call threw: a cancellation, or a dependency that failed.
    Outcome endOnError(const std::exception_ptr &error);
    QCoro::Task<Outcome> record(QString token, std::function<void()> onEscape, std::stop_token stop);
    Outcome streamError(const std::exception_ptr &error, const std::stop_token &stop);

    const DictationDependencies m_deps;
    const std::optional<QString> m_deviceUID;
    const std::function<void(Event)> m_onEvent;
    const Clock &m_clock;

    std::function<void()> m_stopMicrophone;
    bool m_microphoneOpen = false;
    bool m_stopRequested = false;
    bool m_finishingEarly = false;
    QList<quint32> m_hotKeys;
    std::optional<QDateTime> m_startedAt;
    std::optional<QDateTime> m_stoppedAt;
    std::optional<qint32> m_stoppedInApp;
};

} // namespace quorvel
