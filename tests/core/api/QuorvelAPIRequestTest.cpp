/*
 * Checks that the QuorvelAPI client, run against the local development server that
 * ApiServerFixture provides, puts the expected method, path, headers and JSON body on the wire for
 * each operation. It also checks how server answers and transport failures turn into ServerError
 * values or cancellation. Most tests sign in for a token, start a coroutine task, and drive it to
 * its end with finish, or with test::capture plus runUntil, then inspect what server.requests()
 * recorded. Cancellation tests pair a std::stop_source with a stalled FailureRule so that only the
 * stop can end the request. Network-failure tests use a refused port or a server closed
 * mid-request.
 */
#include "ApiServerFixture.h"

#include "core/api/DeviceIdentifier.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <functional>

namespace quorvel {
namespace {

using devserver::FailureRule;
using devserver::HttpRequest;
using test::ApiServerFixture;

// Parses the recorded body for comparison by value. QJsonDocument::fromJson gives a null document
// for invalid JSON, and its object() is then empty, so a malformed body cannot equal a non-empty
// expected body.
QJsonObject jsonBody(const HttpRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// One operation of the client, and the request it must put on the wire.
struct WireCase {
    const char *name;
    // Takes the client and a freshly signed-in token; rows that send no token ignore it. Returning
    // Task<void> lets calls with different result types share one table.
    std::function<QCoro::Task<void>(const QuorvelAPI &, const QString &token)> call;
    QByteArray method;
    QString path;
    // True means the request must carry "Authorization: Bearer <token>"; false means the header
    // must be absent.
    bool sendsToken;
    // Expected body members; none for a request without a body.
    std::optional<QJsonObject> body;
};

// Awaits the typed task and drops its result, turning any Task<T> into Task<void> for the table.
// An exception from the awaited task still reaches the caller, so finish can report it.
template <typename T> QCoro::Task<void> discard(QCoro::Task<T> task)
{
    co_await task;
}

class QuorvelAPIRequestTest : public ApiServerFixture {};

TEST_F(QuorvelAPIRequestTest, EachOperationSendsItsMethodHeadersAndBody)
{
    const devserver::DevAccount account = devserver::DevServer::defaultAccount();
    const WireCase table[] = {
        {"status",
         [](const QuorvelAPI &api, const QString &token) {
             return discard(api.request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"), std::nullopt, token));
         },
         "GET", "/api/v1/app/status", true, std::nullopt},
        {"login",
         [account](const QuorvelAPI &api, const QString &) {
             // Login runs before any session exists, so this row expects no Authorization header
             // and ignores the token it is given.
             return discard(api.login(account.email, account.password, QStringLiteral("DEVICE-B")));
         },
         "POST", "/api/v1/app/login", false,
         QJsonObject{{"email", account.email},
                     {"password", account.password},
                     {"device_id", "DEVICE-B"},
                     {"app_version", QuorvelAPI::appVersion()}}},
        {"support link", [](const QuorvelAPI &api, const QString &token) { return discard(api.supportLink(token)); },
         "GET", "/api/v1/app/support-link", true, std::nullopt},
        {"built-in processing",
         [](const QuorvelAPI &api, const QString &token) {
             return discard(
                 api.process(QStringLiteral("ну текст"), ProcessingRequest::builtIn(ProcessingMode::postirony), token));
         },
         "POST", "/api/v1/process", true, QJsonObject{{"text", "ну текст"}, {"mode", "postirony"}}},
        {"custom processing",
         [](const QuorvelAPI &api, const QString &token) {
             return discard(
                 api.process(QStringLiteral("текст"), ProcessingRequest::custom(QStringLiteral("upper")), token));
         },
         "POST", "/api/v1/process", true, QJsonObject{{"text", "текст"}, {"mode", "custom"}, {"instruction", "upper"}}},
        {"logout",
         [](const QuorvelAPI &api, const QString &token) {
             // Passing an empty Body rather than std::nullopt (as the status row does) means a
             // body is sent, so this row expects Content-Type and an empty JSON object.
             return discard(
                 api.request<QuorvelAPI::StringMap>(QStringLiteral("api/v1/app/logout"), QuorvelAPI::Body{}, token));
         },
         "POST", "/api/v1/app/logout", true, QJsonObject{}},
    };

    const QuorvelAPI client = api();
    for (const WireCase &row : table) {
        // Each row signs in again and then clears the log, so the sign-in traffic is not counted
        // and the single-request check below sees only this row's call.
        const QString token = signIn();
        server.clearRequests();
        const auto outcome = finish(row.call(client, token));
        EXPECT_FALSE(outcome.error) << row.name << ": " << outcome.errorText();

        // ASSERT rather than EXPECT, because first() below needs a recorded request to exist.
        ASSERT_EQ(server.requests().size(), 1) << row.name;
        const HttpRequest &sent = server.requests().first();
        EXPECT_EQ(sent.method, row.method) << row.name;
        EXPECT_EQ(sent.path, row.path) << row.name;
        // The version header is expected on every row, including login, which carries no token.
        EXPECT_EQ(sent.header("X-Quorvel-Version"), QuorvelAPI::appVersion().toUtf8()) << row.name;
        if (row.sendsToken)
            EXPECT_EQ(sent.header("Authorization"), "Bearer " + token.toUtf8()) << row.name;
        else
            EXPECT_FALSE(sent.hasHeader("Authorization")) << row.name;
        // The body is compared as parsed JSON, so member order does not matter; the whitespace
        // check that follows pins the compact form.
        if (row.body) {
            EXPECT_EQ(sent.header("Content-Type"), "application/json") << row.name;
            EXPECT_EQ(jsonBody(sent), *row.body) << row.name;
            // Compact: no white space between members.
            EXPECT_FALSE(sent.body.contains(": ") || sent.body.contains(", ") || sent.body.contains('\n')) << row.name;
        } else {
            // With no body, neither a Content-Type header nor any body bytes may be sent.
            EXPECT_FALSE(sent.hasHeader("Content-Type")) << row.name;
            EXPECT_TRUE(sent.body.isEmpty()) << row.name;
        }
    }
}

// An empty Body serializes to the two bytes "{}" rather than to an empty body, matching what the
// logout row above expects.
TEST_F(QuorvelAPIRequestTest, LogoutSendsTheTwoBytesOfAnEmptyObject)
{
    const QString token = signIn();
    const auto outcome =
        finish(api().request<QuorvelAPI::StringMap>(QStringLiteral("api/v1/app/logout"), QuorvelAPI::Body{}, token));
    EXPECT_FALSE(outcome.error) << outcome.errorText();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().body, "{}");
}

// One token from login serves the later calls. On the development server, status echoes the
// account's email, and prompt mode returns the text prefixed with "Задача: ".
TEST_F(QuorvelAPIRequestTest, LoginAndTheTokenItGivesWorkEndToEnd)
{
    const devserver::DevAccount account = devserver::DevServer::defaultAccount();
    const QuorvelAPI client = api();
    const auto login = finish(client.login(account.email, account.password, deviceID()));
    ASSERT_TRUE(login.value.has_value()) << login.errorText();
    EXPECT_EQ(login.value->email, account.email);

    const auto status = finish(
        client.request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"), std::nullopt, login.value->token));
    ASSERT_TRUE(status.value.has_value()) << status.errorText();
    EXPECT_EQ(status.value->email, account.email);

    const auto processed = finish(client.process(
        QStringLiteral("привет"), ProcessingRequest::builtIn(ProcessingMode::prompt), login.value->token));
    ASSERT_TRUE(processed.value.has_value()) << processed.errorText();
    EXPECT_EQ(*processed.value, QStringLiteral("Задача: привет"));

    // A wrong password surfaces as the server code invalid_credentials, not as a network or
    // unexpected-status error.
    const auto wrong = finish(client.login(account.email, QStringLiteral("wrong"), deviceID()));
    EXPECT_EQ(serverError(wrong), ServerError::code(QStringLiteral("invalid_credentials")));
}

// Signing in from DEVICE-B makes the server reject DEVICE-A's token with device_revoked, which the
// error reports as ending the session.
TEST_F(QuorvelAPIRequestTest, ASecondDeviceRevokesTheFirst)
{
    const QString first = signIn(QStringLiteral("DEVICE-A"));
    signIn(QStringLiteral("DEVICE-B"));
    const auto outcome =
        finish(api().request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"), std::nullopt, first));
    ASSERT_TRUE(serverError(outcome).has_value()) << outcome.errorText();
    EXPECT_EQ(*serverError(outcome), ServerError::code(QStringLiteral("device_revoked")));
    EXPECT_TRUE(serverError(outcome)->isSessionRevoked());
}

// The stalled rule keeps the server silent, so the client's timeout from api() ends the request.
// The failure is reported as ServerError::network(), the same as a missing connection.
TEST_F(QuorvelAPIRequestTest, SilenceLongerThanTheTimeOutIsANetworkFailure)
{
    server.setFailure(QStringLiteral("api/v1/app/status"), FailureRule::stalled());
    const auto outcome = finish(
        api().request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"), std::nullopt, QStringLiteral("token")));
    EXPECT_EQ(serverError(outcome), ServerError::network()) << outcome.errorText();
}

TEST_F(QuorvelAPIRequestTest, ACancelledRequestEndsWithCancellationOnly)
{
    server.setFailure(QStringLiteral("api/v1/app/status"), FailureRule::stalled());
    // Long enough that only the cancel can end the request.
    const QuorvelAPI client(&session, QuorvelAPI::Options{server.baseURL(), std::chrono::minutes(1)});
    std::stop_source stop;
    const auto outcome = test::capture(client.request<QuorvelAPI::Status>(
        QStringLiteral("api/v1/app/status"), std::nullopt, QStringLiteral("t"), stop.get_token()));
    // Waiting until the server has seen the request makes the stop hit a request already in
    // flight, not one that was never sent.
    ASSERT_TRUE(test::runUntil([&] { return server.requests().size() == 1; }));
    EXPECT_FALSE(outcome->done);

    stop.request_stop();
    // Never inside request_stop(): the request ends on a later turn.
    EXPECT_FALSE(outcome->done);
    ASSERT_TRUE(test::runUntil([&] { return outcome->done; }));
    // The outcome must be cancellation, not a network error, even though the connection was still
    // open when the stop arrived.
    EXPECT_TRUE(outcome->cancelled()) << outcome->errorText();
}

// A token that is already stopped ends the call as cancelled. drainEvents lets any queued send run
// before the check that the server saw nothing.
TEST_F(QuorvelAPIRequestTest, AStopRequestedBeforehandSendsNothing)
{
    std::stop_source stop;
    stop.request_stop();
    const auto outcome = finish(api().request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"), std::nullopt,
                                                                  QStringLiteral("t"), stop.get_token()));
    EXPECT_TRUE(outcome.cancelled()) << outcome.errorText();
    test::drainEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(QuorvelAPIRequestTest, ARefusedConnectionIsANetworkFailure)
{
    // A port that was just free: nothing listens there any more.
    QTcpServer probe;
    // Port 0 makes the system pick a free port. Closing the listener after reading its number
    // leaves a port that refuses connections.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    QUrl base(QStringLiteral("http://127.0.0.1/"));
    base.setPort(probe.serverPort());
    probe.close();

    // shortTimeout bounds the test in case the refusal does not come at once.
    const QuorvelAPI client(&session, QuorvelAPI::Options{base, shortTimeout});
    const auto outcome = finish(client.login(QStringLiteral("a@b.c"), QStringLiteral("p"), QStringLiteral("d")));
    EXPECT_EQ(serverError(outcome), ServerError::network()) << outcome.errorText();
}

TEST_F(QuorvelAPIRequestTest, AConnectionDroppedWithoutAnAnswerIsANetworkFailure)
{
    // The server reads the request and closes the connection: no status ever arrives.
    FailureRule rule = FailureRule::stalled();
    // The stalled rule keeps the request unanswered. The one-minute timeout on the client below
    // ensures the outcome comes from the dropped connection and not from the timer.
    server.setFailure(QStringLiteral("api/v1/app/status"), rule);
    const QuorvelAPI client(&session, QuorvelAPI::Options{server.baseURL(), std::chrono::minutes(1)});
    const auto outcome = test::capture(
        client.request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"), std::nullopt, QStringLiteral("t")));
    ASSERT_TRUE(test::runUntil([&] { return server.requests().size() == 1; }));
    // Closing the server drops the open connection before any status line is sent.
    server.close();
    ASSERT_TRUE(test::runUntil([&] { return outcome->done; }));
    EXPECT_EQ(serverError(*outcome), ServerError::network()) << outcome->errorText();
}

// The QuorvelAPI value is destroyed at the end of the inner block, before the request finishes.
// The request must still complete with the account's status.
TEST_F(QuorvelAPIRequestTest, ARequestOutlivesTheClientValueThatStartedIt)
{
    const QString token = signIn();
    std::shared_ptr<test::Captured<QuorvelAPI::Status>> outcome;
    {
        const QuorvelAPI client = api();
        outcome =
            test::capture(client.request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"), std::nullopt, token));
    }
    ASSERT_TRUE(test::runUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->value.has_value()) << outcome->errorText();
    EXPECT_EQ(outcome->value->email, devserver::DevServer::defaultAccount().email);
}

} // namespace
} // namespace quorvel
