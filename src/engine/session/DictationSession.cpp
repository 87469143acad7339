/*
 * Runs one dictation as a coroutine. It asks for the device token, then for microphone permission,
 * then records while it streams recognition results to the event callback, and it returns an
 * Outcome. Every end before the microphone opens goes through endBeforeMicrophone, which releases
 * the held hot keys. Once record has opened the microphone, it stops the microphone, ends the
 * activity and releases the hot keys on each path out. stop() may come before the microphone is
 * open: it then only sets m_stopRequested, and record carries out the stop right after it reports
 * recording.
 */
#include "engine/session/DictationSession.h"

#include "base/async/Cancelled.h"
#include "engine/session/SessionFailure.h"

namespace quorvel {

DictationSession::DictationSession(DictationDependencies deps, std::optional<QString> deviceUID,
                                   std::function<void(Event)> onEvent, const Clock &clock)
    : m_deps(std::move(deps)), m_deviceUID(std::move(deviceUID)), m_onEvent(std::move(onEvent)), m_clock(clock)
{
}

DictationSession::Outcome DictationSession::cancelledOutcome() const
{
    // m_finishingEarly is set by the controller's cancel during the finishing phase, so a cancel
    // at that point reads as an early finish instead of a plain cancel.
    return Outcome::of(m_finishingEarly ? Outcome::Kind::finishedEarly : Outcome::Kind::cancelled);
}

DictationSession::Outcome DictationSession::endBeforeMicrophone(Outcome outcome)
{
    releaseHotKeys();
    return outcome;
}

DictationSession::Outcome DictationSession::endOnError(const std::exception_ptr &error)
{
    // A Cancelled thrown from the token or permission wait means the stop token fired; any other
    // exception becomes a failure with its message and server code.
    if (isCancellation(error))
        return endBeforeMicrophone(Outcome::of(Outcome::Kind::cancelled));
    const SessionFailure failure = SessionFailure::of(error);
    return endBeforeMicrophone(Outcome::failure(failure.message, failure.serverCode));
}

QCoro::Task<DictationSession::Outcome> DictationSession::run(std::function<void()> onEscape, std::stop_token stop)
{
    // The dependencies are not expected to fail other than by cancellation; one that does ends the
    // dictation with its message rather than leaving it running for ever.
    std::optional<QString> token;
    std::exception_ptr error;
    try {
        QCoro::Task<std::optional<QString>> asking = m_deps.deviceToken(stop);
        std::optional<QString> answer = co_await asking;
        token = std::move(answer);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return endOnError(error);
    // An empty answer after a stop request is taken as the cancellation; without one, a missing
    // token means the user is signed out.
    if (!token)
        co_return endBeforeMicrophone(
            Outcome::of(stop.stop_requested() ? Outcome::Kind::cancelled : Outcome::Kind::signedOut));
    // Checked again so that a stop which arrived during the wait is not carried into the
    // permission request.
    if (stop.stop_requested())
        co_return endBeforeMicrophone(Outcome::of(Outcome::Kind::cancelled));

    bool granted = false;
    try {
        QCoro::Task<bool> asking = m_deps.microphoneAccess(stop);
        granted = co_await asking;
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return endOnError(error);
    // As with the token: a refusal after a stop is reported as cancelled, otherwise as no
    // microphone access.
    if (!granted)
        co_return endBeforeMicrophone(
            Outcome::of(stop.stop_requested() ? Outcome::Kind::cancelled : Outcome::Kind::noMicrophoneAccess));
    if (stop.stop_requested())
        co_return endBeforeMicrophone(Outcome::of(Outcome::Kind::cancelled));

    QCoro::Task<Outcome> recording = record(std::move(*token), std::move(onEscape), stop);
    Outcome outcome = co_await recording;
    co_return outcome;
}

QCoro::Task<DictationSession::Outcome> DictationSession::record(QString token, std::function<void()> onEscape,
                                                                std::stop_token stop)
{
    // The microphone and the activity are taken before the try, so the release steps after it run
    // whether the loop ends normally, by cancellation or by error.
    Microphone microphone = m_deps.openMicrophone(m_deviceUID);
    const DictationDependencies::ActivityToken activity = m_deps.beginActivity();
    m_stopMicrophone = microphone.stop;
    m_microphoneOpen = true;

    // If the system refuses Escape, the dictation records without it; only a granted identifier
    // joins m_hotKeys.
    if (const std::optional<quint32> escape = m_deps.registerHotKey(HotKey{HotKey::keyCodeEscape, 0}, onEscape))
        m_hotKeys.append(*escape);

    m_startedAt = m_clock.now();
    m_onEvent(Event::recording());
    // A stop() that arrived before the microphone opened only set the flag. The flag is cleared so
    // that stop's own guard does not skip it, and stop runs now, after the recording event, so
    // that finishing always follows recording.
    if (m_stopRequested) {
        m_stopRequested = false;
        this->stop();
    }

    Outcome outcome = Outcome::of(Outcome::Kind::completed);
    std::exception_ptr error;
    try {
        DictationDependencies::RecognitionStream results = m_deps.recognize(token, std::move(microphone.audio));
        while (true) {
            auto next = results.next(stop);
            std::optional<Recognition> result = co_await next;
            // An empty result means the stream has ended, whether because recognition finished or
            // because the wait was stopped.
            if (!result)
                break;
            m_onEvent(Event::update(std::move(*result)));
        }
        // The stream can end normally even after a stop request; that still counts as a cancel, or
        // as finishedEarly.
        if (stop.stop_requested())
            outcome = cancelledOutcome();
    } catch (const Cancelled &) {
        outcome = cancelledOutcome();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        outcome = streamError(error, stop);

    // The microphone is stopped here too, covering the ends where stop() was never called, such as
    // a cancel or a stream error.
    if (m_stopMicrophone)
        m_stopMicrophone();
    m_deps.endActivity(activity);
    releaseHotKeys();
    co_return outcome;
}

DictationSession::Outcome DictationSession::streamError(const std::exception_ptr &error, const std::stop_token &stop)
{
    const SessionFailure failure = SessionFailure::of(error);
    // These two server codes sign the user out even when a stop was requested, so a revoked device
    // is acted on either way.
    if (failure.serverCode == u"unauthorized" || failure.serverCode == u"device_revoked")
        m_deps.signedOut();
    if (stop.stop_requested())
        return cancelledOutcome();
    return Outcome::failure(failure.message, failure.serverCode);
}

void DictationSession::stop()
{
    if (m_stopRequested)
        return;
    m_stopRequested = true;
    // Before the microphone opens there is nothing to stop; record reads the flag once the
    // microphone is open.
    if (!m_microphoneOpen)
        return;
    m_stoppedAt = m_clock.now();
    // The stop time and the frontmost application are recorded at the moment of the stop, not when
    // recognition later finishes.
    m_stoppedInApp = m_deps.frontmostApp();
    if (m_stopMicrophone)
        m_stopMicrophone();
    m_onEvent(Event::finishing());
}

void DictationSession::releaseHotKeys()
{
    // The list is emptied before any unregister call, so a second call, such as the one at the end
    // of record after an earlier release, finds nothing to release.
    const QList<quint32> held = std::exchange(m_hotKeys, {});
    for (const quint32 identifier : held)
        m_deps.unregisterHotKey(identifier);
}

std::optional<double> DictationSession::duration() const
{
    if (!m_startedAt)
        return std::nullopt;
    const QDateTime end = m_stoppedAt.value_or(m_clock.now());
    const qint64 ms = m_startedAt->msecsTo(end);
    // A clock that moved backwards gives 0; for example, 1500 ms between start and end gives 1.5
    // seconds.
    return ms < 0 ? 0.0 : double(ms) / 1000.0;
}

} // namespace quorvel
