#include "engine/recognition/RecognitionAttempt.h"

#include "base/async/Race.h"
#include "base/async/Sleep.h"
#include "base/async/WithTimeout.h"
#include "engine/recognition/RecognitionError.h"
#include "engine/recognition/ServerMessage.h"

namespace quorvel {

namespace {

using Output = Channel<Recognition>::Sender;
using Message = std::optional<QByteArray>;

struct SendOpening {
    RecognitionSocket *socket;
    QCoro::Task<void> operator()(std::stop_token stop) const { return socket->sendText(QStringLiteral("{}"), stop); }
};

struct AwaitClaim {
    RecognitionSocket *socket;
    SharedResult<QByteArray> claim;
    QCoro::Task<QByteArray> operator()(std::stop_token stop) const { return socket->awaitMessage(claim, stop); }
};

struct Receive {
    RecognitionSocket *socket;
    QCoro::Task<QByteArray> operator()(std::stop_token stop) const { return socket->receive(stop); }
};

// After the opening message could not be sent: the server's first message (its error code) or the
// refused upgrade's status says why. Always throws.
QCoro::Task<void> classifyFailedConnect(RecognitionSocket &socket, SharedResult<QByteArray> pending,
                                        const RecognitionTimeouts &timeouts, std::stop_token stop)
{
    Message first;
    try {
        QCoro::Task<Message> waiting =
            withTimeout(AwaitClaim{&socket, pending}, timeouts.firstMessageAfterFailedConnect, stop);
        first = co_await waiting;
    } catch (const RecognitionError &) {
        // The receive failed too: the upgrade's answer decides.
    }
    if (first) {
        RecognitionState scratch;
        parseServerMessage(*first, scratch);
    }
    const std::optional<int> status = socket.refusedStatus();
    if (status && *status != 101)
        throw RecognitionError::unavailable(*status);
    throw RecognitionError::cannotConnect();
}

QCoro::Task<void> connectAttempt(RecognitionSocket &socket, SharedResult<QByteArray> pending,
                                 const RecognitionTimeouts &timeouts, std::stop_token stop)
{
    try {
        QCoro::Task<bool> sending = withTimeout(SendOpening{&socket}, timeouts.connect, stop);
        const bool sent = co_await sending;
        if (sent)
            co_return;
        throw RecognitionError::cannotConnect();
    } catch (const RecognitionError &error) {
        if (error.kind() != RecognitionError::Kind::connectionLost)
            throw;
    }
    co_await classifyFailedConnect(socket, pending, timeouts, stop);
}

// Never ends normally: after the end-of-audio marker it waits for the receiver to see the finish.
QCoro::Task<void> sendAudio(const AudioStream &audio, RecognitionSocket &socket, const RecognitionTimeouts &timeouts,
                            std::stop_token stop)
{
    bool lost = false;
    try {
        while (true) {
            auto reading = audio.next(stop);
            std::optional<QByteArray> chunk = co_await reading;
            if (!chunk)
                break;
            co_await socket.sendBinary(std::move(*chunk), stop);
        }
        co_await socket.sendText(QString(), stop);
    } catch (const RecognitionError &error) {
        if (error.kind() != RecognitionError::Kind::connectionLost)
            throw;
        lost = true;
    }
    if (lost) {
        // The receiver usually learns the server's reason within this second and ends the attempt.
        co_await sleepFor(timeouts.failedSendGrace, stop);
        throw RecognitionError::connectionLost();
    }
    co_await sleepFor(timeouts.finish, stop);
    throw RecognitionError::finishTimedOut();
}

QCoro::Task<void> receiveResults(RecognitionSocket &socket, SharedResult<QByteArray> pending, const Output &output,
                                 const RecognitionTimeouts &timeouts, std::stop_token stop)
{
    RecognitionState state;
    QCoro::Task<Message> firstWait = withTimeout(AwaitClaim{&socket, pending}, timeouts.message, stop);
    Message message = co_await firstWait;
    while (true) {
        if (!message)
            throw RecognitionError::connectionLost();
        parseServerMessage(*message, state);
        output.push(state.recognition());
        if (state.finished)
            co_return;
        QCoro::Task<Message> waiting = withTimeout(Receive{&socket}, timeouts.message, stop);
        message = co_await waiting;
    }
}

struct SendAudio {
    const AudioStream *audio;
    RecognitionSocket *socket;
    const RecognitionTimeouts *timeouts;
    QCoro::Task<void> operator()(std::stop_token stop) const { return sendAudio(*audio, *socket, *timeouts, stop); }
};

struct ReceiveResults {
    RecognitionSocket *socket;
    SharedResult<QByteArray> pending;
    const Output *output;
    const RecognitionTimeouts *timeouts;
    QCoro::Task<void> operator()(std::stop_token stop) const
    {
        return receiveResults(*socket, pending, *output, *timeouts, stop);
    }
};

// The sender and the receiver side by side; the first to end decides, the other is cancelled.
QCoro::Task<void> streamAudioAndResults(const AudioStream &audio, RecognitionSocket &socket,
                                        SharedResult<QByteArray> pending, const Output &output,
                                        const RecognitionTimeouts &timeouts, std::stop_token stop)
{
    auto racing = race(SendAudio{&audio, &socket, &timeouts}, ReceiveResults{&socket, pending, &output, &timeouts},
                       std::move(stop));
    co_await racing;
}

} // namespace

RecognitionStream recognitionAttempt(RecognitionSocket::Request request, AudioStream audio,
                                     RecognitionTimeouts timeouts)
{
    auto [output, results] = Channel<Recognition>::create();
    // Started here and left to run: it ends by itself, at the latest when `results` goes away.
    runRecognitionAttempt(std::move(request), std::move(audio), std::move(output), timeouts);
    return std::move(results);
}

QCoro::Task<void> runRecognitionAttempt(RecognitionSocket::Request request, AudioStream audio, Output output,
                                        RecognitionTimeouts timeouts)
{
    const std::stop_token stop = output.stopToken();
    RecognitionSocket socket(request, timeouts);
    // Issued before anything is sent, so an error the server sends at once is read even when the
    // opening message then fails.
    const SharedResult<QByteArray> pending = socket.claimNextMessage();
    std::exception_ptr failure;
    try {
        co_await connectAttempt(socket, pending, timeouts, stop);
        co_await streamAudioAndResults(audio, socket, pending, output, timeouts, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        output.fail(failure);
    else
        output.finish();
    socket.releaseClaim(pending);
    socket.close(QWebSocketProtocol::CloseCodeNormal);
}

} // namespace quorvel
