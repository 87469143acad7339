/*
 * Tests the streaming recognition side of the dev server: the scripted recognizer's timed output,
 * command-line parsing of the recognizer and its failure behaviours, and the WebSocket transcribe
 * endpoint. The fixture starts a server on a free port and installs a handler that builds a fresh
 * scripted recognizer per connection. It logs in the default account for a token and opens the
 * endpoint with that bearer token and a version header. Tests then break the protocol order and
 * inspect the handler's per-connection records.
 */
#include "CommandLine.h"
#include "DevServer.h"
#include "Recognizer.h"
#include "StreamingRecognitionHandler.h"
#include "support/EventLoop.h"

#include <QNetworkRequest>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace quorvel::devserver {
namespace {

using test::runUntil;

TEST(ScriptedRecognizerTest, GivesOneWordPerHalfSecondWithTheNextOneLiveFromHalfWay)
{
    ScriptedRecognizer recognizer;
    // 3200 bytes a feed; the expected updates show a word finished every five feeds and the next
    // word live from the third feed of its five.
    const QByteArray tenth(3200, '\0');
    const QList<RecognizerUpdate> expected = {
        {}, {}, {{}, QStringLiteral("one")},  {{}, QStringLiteral("one")}, {{QStringLiteral("one")}, {}},
        {}, {}, {{}, QStringLiteral(" two")},
    };
    // The third and fourth feeds show "one" in the second member, and the fifth moves it into the
    // first. The eighth shows " two" the same way, its leading space joining it to the finished
    // text.
    for (const RecognizerUpdate &update : expected)
        EXPECT_EQ(recognizer.feed(tenth), update);
    EXPECT_EQ(recognizer.finish(), (RecognizerUpdate{{QStringLiteral(" two")}, {}}));
    // Eight feeds' worth of bytes names both words, although "two" was only live then, not
    // finished.
    EXPECT_EQ(ScriptedRecognizer::textFor(8 * 3200), QStringLiteral("one two"));
    EXPECT_EQ(ScriptedRecognizer::textFor(0), QString());
}

TEST(CommandLineTest, ChoosesTheRecognizer)
{
    // With no option the recognizer is "pocketsphinx"; an unknown name fails the whole parse.
    EXPECT_EQ(CommandLine::parse({"d"}).options->recognizer, QStringLiteral("pocketsphinx"));
    EXPECT_EQ(CommandLine::parse({"d", "--recognizer", "scripted"}).options->recognizer, QStringLiteral("scripted"));
    EXPECT_FALSE(CommandLine::parse({"d", "--recognizer=whisper"}).options.has_value());

    // The flag repeats and its settings accumulate, given either as a separate argument or after
    // "=".
    const CommandLineOutcome failing = CommandLine::parse(
        {"d", "--recognition-fail", "silent", "--recognition-fail=drop-after=6400", "--recognition-fail",
         "error-after=2:too_long", "--recognition-fail", "busy-first", "--recognition-fail", "no-finished"});
    ASSERT_TRUE(failing.options.has_value()) << failing.message.toStdString();
    const RecognitionBehaviour &behaviour = failing.options->recognition;
    EXPECT_TRUE(behaviour.silent);
    EXPECT_TRUE(behaviour.omitFinished);
    EXPECT_EQ(behaviour.dropAfterAudioBytes, 6400);
    EXPECT_EQ(behaviour.errorAfterMessages, 2);
    EXPECT_EQ(behaviour.errorCode, QStringLiteral("too_long"));
    EXPECT_EQ(behaviour.busySockets, 1);
    // Each bad value fails the whole parse: an unknown mode, a non-numeric or negative byte count,
    // a missing code, a non-numeric count, an empty code.
    for (const char *bad :
         {"loud", "drop-after=x", "drop-after=-1", "error-after=2", "error-after=:x", "error-after=1:"})
        EXPECT_FALSE(CommandLine::parse({"d", "--recognition-fail", bad}).options.has_value()) << bad;
}

// A client that breaks the order of the protocol.
class RecognitionEndpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port; baseURL later reports it.
        ASSERT_TRUE(server.listen(0));
        handler = new StreamingRecognitionHandler([] { return std::make_unique<ScriptedRecognizer>(); });
        server.setRecognitionHandler(handler);
        const DevAccount account = DevServer::defaultAccount();
        // std::get throws if login returned anything but an issued token, failing the setup.
        token = std::get<AccountRegistry::Issued>(server.accounts().login(account.email, account.password, "D1")).token;
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString &message) { received.append(message); });
    }
    void open()
    {
        // Same host and port as the HTTP base URL, only the scheme and path changed.
        QUrl url = server.baseURL();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/api/v1/transcribe"));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("X-Quorvel-Version", "2.0");
        socket.open(request);
        ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    }

    DevServer server;
    StreamingRecognitionHandler *handler = nullptr;
    QString token;
    QWebSocket socket;
    QStringList received;
};

TEST_F(RecognitionEndpointTest, RefusesAudioOrAnyTextBeforeTheOpeningMessage)
{
    // Runs once per connection with one socket; records().last() always refers to the newest
    // connection.
    for (const bool binary : {true, false}) {
        received.clear();
        open();
        if (binary)
            socket.sendBinaryMessage(QByteArray(3200, '\1'));
        else
            socket.sendTextMessage(QStringLiteral("{\"hello\":1}"));
        ASSERT_TRUE(runUntil([&] { return !received.isEmpty(); }));
        // Exactly one error message, whatever the wrong first message was.
        EXPECT_EQ(received, QStringList{QStringLiteral("{\"error_code\":\"bad_request\"}")});
        EXPECT_FALSE(handler->records().last().opened);
        EXPECT_TRUE(handler->records().last().audio.isEmpty());
        socket.close();
        ASSERT_TRUE(runUntil([&] { return handler->records().last().disconnected; }));
        // A close started by the client is recorded with its code 1000.
        EXPECT_EQ(handler->records().last().closeCode, 1000);
    }
}

TEST_F(RecognitionEndpointTest, ClosesWithAHandshakeWhenTheClientNeverDoes)
{
    // A 50 ms linger bounds how long the server waits for the client's close.
    handler->setCloseLinger(std::chrono::milliseconds(50));
    open();
    socket.sendTextMessage(QStringLiteral("{}"));
    // "{}" opens the stream and the empty text message ends it; the client then never closes.
    socket.sendTextMessage(QString());
    ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.first().contains(QStringLiteral("\"finished\":true")));
    EXPECT_EQ(socket.closeCode(), QWebSocketProtocol::CloseCodeNormal);
    // The server closed, so the record has no client close code, unlike the 1000 above.
    EXPECT_EQ(handler->records().last().closeCode, std::nullopt);
}

} // namespace
} // namespace quorvel::devserver
