#pragma once

#include "engine/recognition/RecognitionAttempt.h"

#include <QString>

#include <chrono>
#include <functional>

namespace quorvel {

// Starts one recognition attempt over the given audio stream (recognitionAttempt bound to a token).
using RecognitionAttemptFactory = std::function<RecognitionStream(AudioStream audio)>;

struct RecognitionRetry {
    // The pause before the one second attempt.
    std::chrono::milliseconds delay = std::chrono::milliseconds(1200);
    // Where the retry line goes: the trace log, and nowhere else.
    std::function<void(const QString &)> trace;
};

// The recognition of one dictation: reads the microphone stream once through an AudioRelay and
// gives one stream of results. When the first attempt fails before its first result because the
// server is busy, refused the upgrade or could not be reached, it waits `retry.delay` and runs a
// second attempt that gets the dictation's audio from its first chunk. Closing or dropping the
// returned stream cancels everything. Runs on the calling (main) thread's event loop.
RecognitionStream driveRecognition(AudioStream audio, RecognitionAttemptFactory attempt, RecognitionRetry retry = {});

// The attempts of a signed-in session: the recognition socket of `api` with `token`.
RecognitionAttemptFactory recognitionAttempts(const RecognitionSocket::Request &request,
                                              RecognitionTimeouts timeouts = {});

} // namespace quorvel
