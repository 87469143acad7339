#pragma once

#include "DevServer.h"
#include "StreamingRecognitionHandler.h"
#include "core/api/QuorvelAPI.h"
#include "engine/recognition/RecognitionAttempt.h"
#include "engine/recognition/RecognitionError.h"
#include "support/EventLoop.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace quorvel {
inline void PrintTo(const Recognition &value, std::ostream *os)
{
    *os << "Recognition(\"" << value.final.toStdString() << "\", \"" << value.live.toStdString() << "\")";
}
inline void PrintTo(const RecognitionError &error, std::ostream *os)
{
    *os << error.debugDescription().toStdString();
}
} // namespace quorvel

namespace quorvel::test {

using namespace std::chrono_literals;

// Everything one stream gave, filled in as it comes.
struct Collected {
    // Stopping it makes the reader leave the stream, as a consumer that goes away.
    std::stop_source stop;
    QList<Recognition> values;
    bool done = false;
    std::exception_ptr error;

    std::optional<RecognitionError> recognitionError() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const RecognitionError &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
    bool endedNormally() const { return done && !error; }
};

// What a microphone failure stands for in these tests.
struct MicrophoneBroke : std::exception {
    const char *what() const noexcept override { return "microphone broke"; }
};

QCoro::Task<void> collectStream(std::shared_ptr<RecognitionStream> stream, std::shared_ptr<Collected> out);

// A development backend with the scripted recognizer (one word per 0.5 s of audio) on a free port,
// a signed-in token, a microphone stand-in and time limits for tests.
class RecognitionFixture : public ::testing::Test {
protected:
    static constexpr qsizetype chunkBytes = 3200; // 0.1 s of audio

    static RecognitionTimeouts shortTimeouts();

    void SetUp() override;

    RecognitionSocket::Request request(const QString &token) const;
    RecognitionSocket::Request request() const { return request(m_token); }

    // A fresh microphone channel; the test pushes into `microphone`.
    AudioStream openMicrophone();
    // Chunk number `index` of the dictation: distinct bytes, so a lost, doubled or reordered chunk shows.
    static QByteArray chunk(int index, qsizetype size = chunkBytes);
    void push(int index);
    void pushAll(int count);

    // Reads the stream to its end in the background.
    std::shared_ptr<Collected> collect(RecognitionStream stream);
    // Runs the event loop until the stream has ended.
    bool finish(const std::shared_ptr<Collected> &collected, std::chrono::milliseconds limit = 10s);

    // Waits for the client's close of socket `index` as the server saw it.
    std::optional<int> closeCodeOf(qsizetype index);

    const devserver::RecognitionRecord &record(qsizetype index) const { return m_handler->records().at(index); }

    QNetworkAccessManager m_session;
    devserver::DevServer m_server;
    devserver::StreamingRecognitionHandler *m_handler = nullptr;
    QString m_token;
    RecognitionTimeouts m_timeouts = shortTimeouts();
    Channel<QByteArray>::Sender microphone;
    QByteArray m_spoken; // every byte pushed, in order
};

} // namespace quorvel::test
