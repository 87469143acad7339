#pragma once

#include "base/async/Channel.h"
#include "engine/recognition/Recognition.h"
#include "engine/recognition/RecognitionSocket.h"
#include "engine/recognition/RecognitionTimeouts.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

namespace quorvel {

using AudioStream = Channel<QByteArray>::Receiver;
using RecognitionStream = Channel<Recognition>::Receiver;

// One streaming recognition attempt: opens the recognition socket for `request`, sends "{}", then
// each audio chunk as a binary message and an empty text message when the audio ends, and yields a
// Recognition for every server message. The stream ends normally when the server says it has
// finished, or with a RecognitionError, or with the audio stream's own error. Closing or dropping
// the returned stream cancels the attempt. Runs on the calling (main) thread's event loop.
RecognitionStream recognitionAttempt(RecognitionSocket::Request request, AudioStream audio,
                                     RecognitionTimeouts timeouts = {});

// The body of one attempt; every outcome ends `output`, nothing is thrown. Stops when the
// consumer of `output` goes away.
QCoro::Task<void> runRecognitionAttempt(RecognitionSocket::Request request, AudioStream audio,
                                        Channel<Recognition>::Sender output, RecognitionTimeouts timeouts);

} // namespace quorvel
