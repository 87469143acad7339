/*
 * Exercises the development server over real sockets on a port chosen at listen time. Raw HTTP
 * through RawClient checks pipelining, framing errors and diagnostics. QWebSocket connections to
 * the transcribe path check authorization, a custom recognition handler and injected failures.
 * Each test gets a freshly listening server from the fixture. signIn logs in straight through the
 * account registry, so tokens exist without an HTTP login. Asynchronous outcomes are awaited with
 * runUntil on a condition.
 */
#include "DevServer.h"
#include "RawClient.h"

#include "support/EventLoop.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace quorvel::devserver {
namespace {

using test::runUntil;

class DevServerTest : public ::testing::Test {
protected:
    // The server listens on port 0 so the system chooses a free port; a failed listen stops the
    // test here.
    void SetUp() override { ASSERT_TRUE(server.listen(0)); }

    // Each device name opens its own session, and a login from another device revokes the earlier
    // token.
    QString signIn(const QString &device = QStringLiteral("D1"))
    {
        const DevAccount account = DevServer::defaultAccount();
        return std::get<AccountRegistry::Issued>(server.accounts().login(account.email, account.password, device))
            .token;
    }

    // The transcribe socket shares the HTTP port. It is reached by switching the base URL's scheme
    // to ws and setting the path.
    QUrl transcribeURL() const
    {
        QUrl url = server.baseURL();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/api/v1/transcribe"));
        return url;
    }

    DevServer server;
};

TEST_F(DevServerTest, AnswersRequestsOnOneConnectionInTurn)
{
    RawClient client(server.port());
    // Three pipelined requests are answered in order. No token gives 401 with an unauthorized
    // body, PUT on the status path gives 405, and an unknown path gives 404. Connection: close
    // then makes the server close the socket. All three requests are recorded, refused ones
    // included.
    client.send("GET /api/v1/app/status HTTP/1.1\r\nHost: x\r\n\r\n"
                "PUT /api/v1/app/status HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"
                "GET /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const QList<QByteArray> answers = client.answers(3);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(statusLine(answers[0]), "HTTP/1.1 401 Unauthorized");
    EXPECT_TRUE(answers[0].endsWith("{\"error\":\"unauthorized\"}"));
    EXPECT_EQ(statusLine(answers[1]), "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ(statusLine(answers[2]), "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(client.closedByServer());
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(DevServerTest, BadRequestsGetAnErrorAndTheConnectionCloses)
{
    const std::pair<QByteArray, QByteArray> table[] = {
        {"NONSENSE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"POST /api/v1/process HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 501 Not Implemented"},
        {"GET /a HTTP/1.1\r\nHost: x\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto &[request, expected] : table) {
        RawClient client(server.port());
        client.send(request);
        const QList<QByteArray> answers = client.answers(1);
        ASSERT_FALSE(answers.isEmpty()) << expected.toStdString();
        EXPECT_EQ(statusLine(answers.first()), expected);
        EXPECT_TRUE(client.closedByServer()) << expected.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(DevServerTest, KeepsWellFormedDiagnosticsAndRefusesOthers)
{
    // Only the good body may be stored. An unknown kind, an array payload, missing version fields
    // and text that is not JSON are each expected to get 400.
    const QByteArray good = R"({"kind":"hang","payload":{"x":1},"app_version":"1.0","os_version":"Debian 12"})";
    const QByteArray bad[] = {
        R"({"kind":"oops","payload":{},"app_version":"1","os_version":"x"})",
        R"({"kind":"crash","payload":[],"app_version":"1","os_version":"x"})",
        R"({"kind":"crash","payload":{}})",
        "not json",
    };
    // Each post opens its own connection. A missing answer yields an empty status line, so the
    // comparison fails instead of the lambda.
    auto post = [&](const QByteArray &body) {
        RawClient client(server.port());
        client.send(
            "POST /api/v1/diagnostics HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        const QList<QByteArray> answers = client.answers(1);
        return answers.isEmpty() ? QByteArray() : statusLine(answers.first());
    };
    EXPECT_EQ(post(good), "HTTP/1.1 200 OK");
    for (const QByteArray &body : bad)
        EXPECT_EQ(post(body), "HTTP/1.1 400 Bad Request") << body.toStdString();
    ASSERT_EQ(server.diagnostics().size(), 1);
    EXPECT_EQ(server.diagnostics().first().value("kind").toString(), QStringLiteral("hang"));
}

// Opens a socket on the transcribe path, sends the opening message once connected and collects what
// the server says.
struct SocketRun {
    QWebSocket socket;
    QStringList messages;
    std::optional<QWebSocketProtocol::CloseCode> closeCode;

    // Handlers are connected before open so no signal is missed, and the opening {} is sent only
    // once connected. The socket is the context object, so the lambdas end with it. The version
    // header later shows up in the handler's context.
    void open(const QUrl &url, const QByteArray &token)
    {
        QObject::connect(&socket, &QWebSocket::connected, &socket,
                         [this] { socket.sendTextMessage(QStringLiteral("{}")); });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString &message) { messages.append(message); });
        QObject::connect(&socket, &QWebSocket::disconnected, &socket, [this] { closeCode = socket.closeCode(); });
        QNetworkRequest request(url);
        // An empty token sends no Authorization header at all.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        request.setRawHeader("X-Quorvel-Version", "7.1");
        socket.open(request);
    }
};

TEST_F(DevServerTest, TheTranscribeSocketSharesThePortAndNamesItsErrors)
{
    // The second login comes from another device, so the first token is revoked.
    const QString revoked = signIn(QStringLiteral("D0"));
    const QString live = signIn(QStringLiteral("D1"));
    // With a live token and no handler, the server accepts the socket, names upstream_unavailable
    // and closes normally. Missing, forged and revoked tokens each get one message with their code
    // and the same normal close.
    const std::pair<QByteArray, QString> table[] = {
        {live.toUtf8(), "{\"error_code\":\"upstream_unavailable\"}"},
        {"", "{\"error_code\":\"unauthorized\"}"},
        {"forged", "{\"error_code\":\"unauthorized\"}"},
        {revoked.toUtf8(), "{\"error_code\":\"device_revoked\"}"},
    };
    for (const auto &[bearer, expected] : table) {
        SocketRun run;
        run.open(transcribeURL(), bearer);
        ASSERT_TRUE(runUntil([&] { return run.closeCode.has_value(); })) << expected.toStdString();
        EXPECT_EQ(run.messages, QStringList{expected});
        EXPECT_EQ(run.closeCode, QWebSocketProtocol::CloseCodeNormal);
    }
    // The upgrade requests are recorded like any other.
    EXPECT_EQ(server.requestsTo(QStringLiteral("api/v1/transcribe")).size(), 4);
}

// A recognition handler that reports who connected and echoes the opening message.
class EchoHandler final : public RecognitionHandler {
public:
    // Records the context and echoes each text message back on the same socket. The socket is the
    // connection's context object, so the echo stops when the socket goes.
    void accept(QWebSocket *socket, const RecognitionContext &context) override
    {
        contexts.append(context);
        connect(socket, &QWebSocket::textMessageReceived, socket,
                [socket](const QString &message) { socket->sendTextMessage(QStringLiteral("echo ") + message); });
    }
    QList<RecognitionContext> contexts;
};

TEST_F(DevServerTest, ARecognitionHandlerTakesOverAcceptedSockets)
{
    auto *handler = new EchoHandler;
    // The handler is passed as a raw pointer; the test keeps it only to read the recorded
    // contexts.
    server.setRecognitionHandler(handler);
    const QString live = signIn(QStringLiteral("MAC-1"));

    SocketRun run;
    run.open(transcribeURL(), live.toUtf8());
    // The first message back is the echo of the opening {}, so the handler answered rather than
    // the server's default.
    ASSERT_TRUE(runUntil([&] { return !run.messages.isEmpty(); }));
    EXPECT_EQ(run.messages.first(), QStringLiteral("echo {}"));
    // The context carries the account's email, the device named at login and the version header
    // that SocketRun sent.
    ASSERT_EQ(handler->contexts.size(), 1);
    EXPECT_EQ(handler->contexts.first().email, DevServer::defaultAccount().email);
    EXPECT_EQ(handler->contexts.first().deviceID, QStringLiteral("MAC-1"));
    EXPECT_EQ(handler->contexts.first().appVersion, QStringLiteral("7.1"));
}

TEST_F(DevServerTest, InjectedFailuresReachTheTranscribePath)
{
    const QString live = signIn();

    // A bare code is said over the accepted socket.
    server.setFailure(QStringLiteral("api/v1/transcribe"), FailureRule::errorCode(QStringLiteral("busy")));
    SocketRun busy;
    busy.open(transcribeURL(), live.toUtf8());
    ASSERT_TRUE(runUntil([&] { return busy.closeCode.has_value(); }));
    // The code arrives as the single message on the socket, in the same error_code form the
    // refusals use.
    EXPECT_EQ(busy.messages, QStringList{QStringLiteral("{\"error_code\":\"busy\"}")});

    // A status refuses the upgrade itself.
    server.setFailure(QStringLiteral("api/v1/transcribe"), FailureRule::answer(503));
    RawClient client(server.port());
    // A raw upgrade request lets the test read the status line of the refused handshake; the key
    // is a fixed handshake value.
    client.send("GET /api/v1/transcribe HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    const QList<QByteArray> answers = client.answers(1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(statusLine(answers.first()), "HTTP/1.1 503 Service Unavailable");

    // An upgrade anywhere else is not found.
    server.clearFailures();
    RawClient elsewhere(server.port());
    // This path has no failure rule after clearFailures, yet the upgrade is still answered 404.
    elsewhere.send("GET /api/v1/app/status HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    const QList<QByteArray> notFound = elsewhere.answers(1);
    ASSERT_EQ(notFound.size(), 1);
    EXPECT_EQ(statusLine(notFound.first()), "HTTP/1.1 404 Not Found");
}

TEST_F(DevServerTest, AFailureCanBeLimitedToSomeRequests)
{
    // errorCode with 429 answers that status. remaining = 1 limits the rule to one request, so the
    // second identical request falls through to the usual 401 for a missing token.
    FailureRule once = FailureRule::errorCode(QStringLiteral("rate_limited"), 429);
    once.remaining = 1;
    server.setFailure(QStringLiteral("/api/v1/app/status"), once);
    RawClient client(server.port());
    client.send("GET /api/v1/app/status HTTP/1.1\r\nHost: x\r\n\r\nGET /api/v1/app/status HTTP/1.1\r\nHost: x\r\n\r\n");
    const QList<QByteArray> answers = client.answers(2);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(statusLine(answers[0]), "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ(statusLine(answers[1]), "HTTP/1.1 401 Unauthorized");
}

} // namespace
} // namespace quorvel::devserver
