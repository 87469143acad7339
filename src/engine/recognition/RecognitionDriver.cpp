/*
 * Runs one dictation's recognition as at most two attempts over the same audio and copies their
 * results into one output channel. An AudioRelay reads the microphone once; each attempt gets a
 * replay stream from it, and the first result of any attempt ends the keeping of audio. A failure
 * counts for a retry only when no result has come yet, no retry has happened and retryableError
 * accepts it. The output always ends, normally or with the last failure, before the relay is
 * closed.
 */
#include "engine/recognition/RecognitionDriver.h"

#include "base/async/Cancelled.h"
#include "base/async/Sleep.h"
#include "core/trace/TraceLog.h"
#include "engine/recognition/AudioRelay.h"
#include "engine/recognition/RecognitionError.h"

namespace quorvel {

namespace {

using Output = Channel<Recognition>::Sender;

// Worth a second attempt: the failure came before anything was recognised and may pass.
std::optional<RecognitionError> retryableError(const std::exception_ptr &failure)
{
    // Rethrowing is how the exception's type is tested; any failure that is not a
    // RecognitionError, such as Cancelled or an audio error, falls through to the empty result.
    try {
        std::rethrow_exception(failure);
    } catch (const RecognitionError &error) {
        switch (error.kind()) {
        case RecognitionError::Kind::unavailable:
        case RecognitionError::Kind::cannotConnect:
            return error;
        case RecognitionError::Kind::server:
            // Of the server's codes only "busy" is retried; a server error with any other code
            // ends the dictation.
            if (error.code() == u"busy")
                return error;
            return std::nullopt;
        case RecognitionError::Kind::connectionLost:
        case RecognitionError::Kind::finishTimedOut:
            return std::nullopt;
        }
    } catch (...) {
    }
    return std::nullopt;
}

// What one attempt left behind: whether it gave any result and, when it did not end normally, its
// exception.
struct AttemptOutcome {
    bool gaveResult = false;
    std::exception_ptr failure;
};

// Copies one attempt's results to the output; the first of them ends the keeping of audio.
QCoro::Task<AttemptOutcome> relayResults(const RecognitionStream &results, AudioRelay &relay, const Output &output,
                                         std::stop_token stop)
{
    // Failures of the attempt's stream are caught and returned in the outcome, not thrown, so that
    // runDriver can choose whether to retry.
    AttemptOutcome outcome;
    try {
        while (true) {
            auto reading = results.next(stop);
            std::optional<Recognition> value = co_await reading;
            if (!value)
                break;
            // Only the first result stops the keeping: from then on a second attempt could not be
            // made, so the relay need not hold the audio.
            if (!outcome.gaveResult) {
                outcome.gaveResult = true;
                relay.stopKeeping();
            }
            output.push(std::move(*value));
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

QCoro::Task<void> runDriver(AudioStream audio, RecognitionAttemptFactory attempt, RecognitionRetry retry, Output output)
{
    const std::stop_token stop = output.stopToken();
    // The relay outlives every attempt of the loop; its reader holds it, so it lives on after this
    // coroutine's copy is gone.
    const std::shared_ptr<AudioRelay> relay = AudioRelay::start(std::move(audio));
    bool retried = false;
    std::exception_ptr failure;
    while (true) {
        AttemptOutcome outcome;
        {
            // Leaving this scope drops the attempt's stream, which cancels an attempt still running.
            const RecognitionStream results = attempt(relay->makeReplayStream());
            QCoro::Task<AttemptOutcome> relaying = relayResults(results, *relay, output, stop);
            outcome = co_await relaying;
        }
        failure = outcome.failure;
        // A normal end, an attempt that already gave results, or a second attempt's failure ends
        // the loop; only the first failure with no results can lead to a retry.
        if (!failure || outcome.gaveResult || retried)
            break;
        const std::optional<RecognitionError> retryable = retryableError(failure);
        if (!retryable)
            break;
        const QString line = QStringLiteral("recognize retry after ") + retryable->debugDescription();
        // The retry line goes to the given trace function when there is one, else to the trace
        // log.
        if (retry.trace)
            retry.trace(line);
        else
            writeTrace(line);
        try {
            // Cancelling during the pause ends the output with that exception rather than starting
            // the second attempt.
            co_await sleepFor(retry.delay, stop);
        } catch (...) {
            failure = std::current_exception();
            break;
        }
        retried = true;
    }
    if (failure)
        output.fail(failure);
    else
        output.finish();
    // The relay is closed after the output has ended, which stops the microphone capture.
    relay->close();
}

} // namespace

RecognitionStream driveRecognition(AudioStream audio, RecognitionAttemptFactory attempt, RecognitionRetry retry)
{
    auto [output, results] = Channel<Recognition>::create();
    // Started here and left to run: it ends by itself, at the latest when `results` goes away.
    runDriver(std::move(audio), std::move(attempt), std::move(retry), std::move(output));
    return std::move(results);
}

RecognitionAttemptFactory recognitionAttempts(const RecognitionSocket::Request &request, RecognitionTimeouts timeouts)
{
    // request and timeouts are captured by value, so each attempt the factory starts uses the same
    // copies.
    return [request, timeouts](AudioStream audio) { return recognitionAttempt(request, std::move(audio), timeouts); };
}

} // namespace quorvel
