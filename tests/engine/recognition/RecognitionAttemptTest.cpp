/*
 * Tests one recognition attempt end to end against the development server. It checks that audio
 * reaches the server unchanged, that the upgrade request carries only the expected headers, and
 * that each way an attempt can end gives its own error and close code. start connects a microphone
 * and the fixture's timeouts to recognitionAttempt and collects the results. Parameter tables vary
 * the server's behaviour, the timeouts, and how the test ends the audio or the connection. A last
 * test shows the upgrade limit acting before the connect limit.
 */
#include "RecognitionFixture.h"

#include "FailureRule.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace quorvel::test {
namespace {

using devserver::FailureRule;
using devserver::RecognitionBehaviour;
using devserver::ScriptedRecognizer;
using Kind = RecognitionError::Kind;

class RecognitionAttemptTest : public RecognitionFixture {
protected:
    std::shared_ptr<Collected> start(const RecognitionSocket::Request &request)
    {
        return collect(recognitionAttempt(request, openMicrophone(), m_timeouts));
    }
    // Uses the fixture's default request; tests that need a changed request call the overload
    // above.
    std::shared_ptr<Collected> start() { return start(request()); }
};

TEST_F(RecognitionAttemptTest, StreamsTheAudioUnchangedAndEndsWhenTheServerHasFinished)
{
    const auto results = start();
    pushAll(12);
    microphone.finish();
    ASSERT_TRUE(finish(results));

    ASSERT_TRUE(results->endedNormally()) << results->recognitionError()->debugDescription().toStdString();
    ASSERT_FALSE(results->values.isEmpty());
    // The last value holds the scripted text for every byte spoken, and its live text is empty.
    EXPECT_EQ(results->values.last(), (Recognition{ScriptedRecognizer::textFor(m_spoken.size()), QString()}));
    // The final text only grows.
    for (qsizetype i = 1; i < results->values.size(); ++i)
        EXPECT_TRUE(results->values[i].final.startsWith(results->values[i - 1].final));

    // 1000 is the WebSocket normal closure code.
    EXPECT_EQ(closeCodeOf(0), 1000);
    const devserver::RecognitionRecord &seen = record(0);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.audio, m_spoken);
    // Twelve chunks of chunkBytes each, so the attempt neither merged nor split the microphone's
    // chunks.
    EXPECT_EQ(seen.chunks, QList<qsizetype>(12, chunkBytes));
    EXPECT_TRUE(seen.endOfAudio);
    EXPECT_EQ(seen.appVersion, QStringLiteral("1.4.2"));
}

TEST_F(RecognitionAttemptTest, SendsExactlyTheTokenAndTheVersionBesideTheUpgradeHeaders)
{
    const auto results = start();
    microphone.finish();
    ASSERT_TRUE(finish(results));
    EXPECT_TRUE(results->endedNormally());
    // No audio: the end marker right after the opening message, and one empty result.
    EXPECT_EQ(results->values, QList<Recognition>{Recognition{}});

    const QList<devserver::HttpRequest> upgrades = m_server.requestsTo(QStringLiteral("api/v1/transcribe"));
    ASSERT_EQ(upgrades.size(), 1);
    const devserver::HttpRequest &upgrade = upgrades.first();
    EXPECT_EQ(upgrade.method, "GET");
    EXPECT_EQ(upgrade.header("Authorization"), "Bearer " + m_token.toUtf8());
    EXPECT_EQ(upgrade.header("X-Quorvel-Version"), "1.4.2");
    EXPECT_TRUE(upgrade.body.isEmpty());
    // Lower-case names, since the loop lowers each header name before looking it up; any header
    // outside this list fails the test.
    const QList<QByteArray> handshake = {
        "host",          "upgrade",          "connection", "sec-websocket-key", "sec-websocket-version",
        "authorization", "x-quorvel-version"};
    for (const auto &[name, value] : upgrade.headers)
        EXPECT_TRUE(handshake.contains(name.toLower())) << "unexpected header " << name.toStdString();
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// How a test makes an attempt end after the first chunks.
enum class Then { keepStreaming, finishAudio, failAudio, leaveAfterFirstResult };

// One row of the ending table. It holds the server's behaviour, how the test ends the audio, the
// expected outcome, and the close code the server records. message and finishLimit become the
// attempt's message and finish timeouts; rows with a silent server or a missing finished flag
// shorten them so the attempt ends quickly.
struct Ending {
    const char *name;
    RecognitionBehaviour behaviour;
    Then then;
    std::optional<RecognitionError> error; // none: ends normally; unset kind below for the audio's error
    bool audioError = false;
    // None for the row whose connection is dropped.
    std::optional<int> closeCode;
    std::chrono::milliseconds message = 10s;
    std::chrono::milliseconds finishLimit = 10s;
};

// Makes a failing row show by its name instead of its bytes.
void PrintTo(const Ending &ending, std::ostream *os)
{
    *os << ending.name;
}

// Lets a row build its behaviour inline from a capture-less lambda, which converts to this
// function pointer.
RecognitionBehaviour behaviour(void (*set)(RecognitionBehaviour &))
{
    RecognitionBehaviour b;
    set(b);
    return b;
}

class AttemptEndingTest : public RecognitionAttemptTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(AttemptEndingTest, EndsWithItsOutcomeAndItsCloseCode)
{
    const Ending &ending = GetParam();
    m_handler->setBehaviour(ending.behaviour);
    m_timeouts.message = ending.message;
    m_timeouts.finish = ending.finishLimit;
    const auto results = start();
    pushAll(12);
    // Every answer read, so the receiver waits in a receive when the end comes.
    const auto allAnswersRead = [&] {
        return !m_handler->records().isEmpty() && record(0).audio.size() == m_spoken.size() &&
               !results->values.isEmpty() && results->values.size() == record(0).sent.size();
    };
    // keepStreaming leaves the microphone open, so those rows can end only through the server or a
    // timeout.
    switch (ending.then) {
    case Then::keepStreaming:
        break;
    case Then::finishAudio:
        microphone.finish();
        break;
    case Then::failAudio:
        runUntil(allAnswersRead);
        microphone.fail(MicrophoneBroke());
        break;
    case Then::leaveAfterFirstResult:
        runUntil(allAnswersRead);
        // Stops the consuming side, as when the user leaves after seeing a result.
        results->stop.request_stop();
        break;
    }
    ASSERT_TRUE(finish(results));

    // A consumer that left has no outcome to check beyond the results read so far.
    if (ending.then == Then::leaveAfterFirstResult) {
        EXPECT_FALSE(results->values.isEmpty());
    } else if (ending.audioError) {
        EXPECT_THROW(std::rethrow_exception(results->error), MicrophoneBroke);
    } else if (ending.error) {
        EXPECT_EQ(results->recognitionError(), ending.error);
    } else {
        EXPECT_TRUE(results->endedNormally());
    }
    // The expected code comes from the row: 1000 for a normal or server-ended close, and 1001
    // (going away) where the client ends on a timeout, a microphone failure or a departure.
    EXPECT_EQ(closeCodeOf(0), ending.closeCode);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AttemptEndingTest,
    ::testing::Values(Ending{"finished", {}, Then::finishAudio, std::nullopt, false, 1000},
                      Ending{"server_error_midway", behaviour([](RecognitionBehaviour &b) {
                                 // The server answers once and then sends the too_long code, so
                                 // the attempt ends with that server error while still streaming.
                                 b.errorAfterMessages = 1;
                                 b.errorCode = QStringLiteral("too_long");
                             }),
                             Then::keepStreaming, RecognitionError::server(QStringLiteral("too_long")), false, 1000},
                      Ending{"busy_right_after_opening", behaviour([](RecognitionBehaviour &b) { b.busySockets = 1; }),
                             Then::keepStreaming, RecognitionError::server(QStringLiteral("busy")), false, 1000},
                      Ending{"silent_server_while_streaming",
                             behaviour([](RecognitionBehaviour &b) { b.silent = true; }), Then::keepStreaming,
                             RecognitionError::connectionLost(), false, 1001, 300ms},
                      Ending{"silent_after_the_end_marker", behaviour([](RecognitionBehaviour &b) { b.silent = true; }),
                             Then::finishAudio, RecognitionError::connectionLost(), false, 1001, 300ms, 900ms},
                      Ending{"no_finished_flag", behaviour([](RecognitionBehaviour &b) { b.omitFinished = true; }),
                             Then::finishAudio, RecognitionError::finishTimedOut(), false, 1001, 900ms, 300ms},
                      Ending{"dropped_midway",
                             behaviour([](RecognitionBehaviour &b) { b.dropAfterAudioBytes = 5 * 3200; }),
                             Then::keepStreaming, RecognitionError::connectionLost(), false, std::nullopt},
                      Ending{"microphone_failed", {}, Then::failAudio, std::nullopt, true, 1001},
                      Ending{"consumer_left", {}, Then::leaveAfterFirstResult, std::nullopt, false, 1001}),
    [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

// A TCP server that answers every connection with bytes that are not HTTP and hangs up.
class NotHttpServer : public QObject {
public:
    // Listens on a free local port. Each connection gets the reply as soon as it sends anything,
    // which is the upgrade request, and is then closed.
    NotHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->write("SSH-2.0-OpenSSH_9.2p1\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Uses the real endpoint's path, so only the reply differs from a working server.
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/transcribe").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// arrange changes the server or the request before the attempt starts. connect becomes the connect
// timeout; the row whose upgrade is never answered shortens it.
struct ConnectFailure {
    const char *name;
    std::function<void(devserver::DevServer &, RecognitionSocket::Request &)> arrange;
    RecognitionError error;
    std::chrono::milliseconds connect = 10s;
};

void PrintTo(const ConnectFailure &failure, std::ostream *os)
{
    *os << failure.name;
}

// The server answers the upgrade with this status instead of switching protocols.
void refuseWith(devserver::DevServer &server, int status)
{
    server.setFailure(QStringLiteral("api/v1/transcribe"), FailureRule::answer(status));
}

class ConnectFailureTest : public RecognitionAttemptTest, public ::testing::WithParamInterface<ConnectFailure> {};

TEST_P(ConnectFailureTest, IsClassifiedByTheServersWordOrTheUpgradeStatus)
{
    RecognitionSocket::Request req = request();
    GetParam().arrange(m_server, req);
    m_timeouts.connect = GetParam().connect;
    const auto results = start(req);
    pushAll(3);
    ASSERT_TRUE(finish(results));
    // A connect failure comes before any result.
    EXPECT_TRUE(results->values.isEmpty());
    EXPECT_EQ(results->recognitionError(), GetParam().error);
    // No upgrade that reached the server carries the header that the crafted token tries to add.
    for (const devserver::HttpRequest &upgrade : m_server.requestsTo(QStringLiteral("api/v1/transcribe")))
        EXPECT_FALSE(upgrade.hasHeader("X-Injected"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectFailureTest,
    ::testing::Values(
        ConnectFailure{"refused_401", [](auto &server, auto &) { refuseWith(server, 401); },
                       RecognitionError::unavailable(401)},
        ConnectFailure{"refused_403", [](auto &server, auto &) { refuseWith(server, 403); },
                       RecognitionError::unavailable(403)},
        ConnectFailure{"refused_503", [](auto &server, auto &) { refuseWith(server, 503); },
                       RecognitionError::unavailable(503)},
        ConnectFailure{"not_http",
                       [](auto &, auto &request) {
                           // Static, so the server outlives the lambda and keeps listening while
                           // the attempt connects. One instance serves every run of the row.
                           static NotHttpServer notHttp;
                           request.url = notHttp.url();
                       },
                       RecognitionError::cannotConnect()},
        ConnectFailure{"nobody_listening",
                       [](auto &, auto &request) {
                           // Takes a free port that closes again when probe is destroyed at the
                           // end of the lambda, so the attempt connects to a port with no
                           // listener.
                           QTcpServer probe;
                           probe.listen(QHostAddress::LocalHost);
                           request.url.setPort(probe.serverPort());
                       },
                       RecognitionError::cannotConnect()},
        ConnectFailure{"upgrade_never_answered",
                       [](auto &server, auto &) {
                           server.setFailure(QStringLiteral("api/v1/transcribe"), FailureRule::stalled());
                       },
                       RecognitionError::cannotConnect(), 300ms},
        // Sent and closed the moment the socket is up, before the opening message is answered: the
        // receive issued before the opening message still reads it.
        ConnectFailure{"error_code_at_once",
                       [](auto &server, auto &) {
                           server.setFailure(QStringLiteral("api/v1/transcribe"),
                                             FailureRule::errorCode(QStringLiteral("busy")));
                       },
                       RecognitionError::server(QStringLiteral("busy"))},
        ConnectFailure{"unknown_token", [](auto &, auto &request) { request.token = QStringLiteral("forged"); },
                       RecognitionError::server(QStringLiteral("unauthorized"))},
        // A token is the server's word: one that would add a header to the upgrade is never sent.
        ConnectFailure{"token_with_a_line_break",
                       [](auto &, auto &request) { request.token += QStringLiteral("\r\nX-Injected: 1"); },
                       RecognitionError::cannotConnect()},
        ConnectFailure{"no_version", [](auto &, auto &request) { request.appVersion.clear(); },
                       RecognitionError::server(QStringLiteral("update_required"))}),
    [](const ::testing::TestParamInfo<ConnectFailure> &info) { return std::string(info.param.name); });

// Only the unhandled-status form of the Qt handshake message gives a status. A bad status line
// gives none even though it contains 404, and so does a plain socket error.
TEST(HandshakeStatusTest, IsReadFromQtsDescriptionOfARefusedUpgradeOnly)
{
    EXPECT_EQ(RecognitionSocket::statusOfHandshakeError(
                  QStringLiteral("QWebSocketPrivate::processHandshake: Unhandled http status code: 503 (Service "
                                 "Unavailable).")),
              503);
    EXPECT_EQ(RecognitionSocket::statusOfHandshakeError(
                  QStringLiteral("QWebSocketPrivate::processHandshake: Invalid statusline in response: HTTP/1.1 404.")),
              std::nullopt);
    EXPECT_EQ(RecognitionSocket::statusOfHandshakeError(QStringLiteral("Connection refused")), std::nullopt);
}

} // namespace
} // namespace quorvel::test

namespace quorvel::test {
namespace {

TEST_F(RecognitionAttemptTest, AnUpgradeThatOutlivesItsLimitIsAbortedAsNoConnection)
{
    m_server.setFailure(QStringLiteral("api/v1/transcribe"), FailureRule::stalled());
    // A 100ms upgrade limit far below the 30s connect limit: ending within 10s shows the upgrade
    // limit ended the attempt.
    m_timeouts.upgrade = 100ms;
    m_timeouts.connect = 30s;
    const auto results = start();
    // Well before the opening message's own limit.
    ASSERT_TRUE(finish(results, 10s));
    EXPECT_EQ(results->recognitionError(), RecognitionError::cannotConnect());
}

} // namespace
} // namespace quorvel::test
