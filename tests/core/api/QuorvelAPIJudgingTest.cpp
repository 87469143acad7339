/*
 * Checks how QuorvelAPI turns an HTTP status and body into a typed result or a ServerError, both
 * through the development server and through the pure judge function. setFailure forces each
 * answer whatever its status, so a table row sets the exact status, body and headers that one
 * request sees. Further tests check that too_long is renamed only on the processing endpoint and
 * that a support link must be an absolute URL.
 */
#include "ApiServerFixture.h"
#include "core/api/SiteLinks.h"

namespace quorvel {
namespace {

using devserver::FailureRule;
using devserver::HttpHeaders;
using test::ApiServerFixture;

// One answer of the server on the status endpoint, and what the client must make of it.
struct JudgingCase {
    const char *name;
    int status;
    QByteArray body;
    HttpHeaders headers;
    // Holds either the record expected on success or the exact ServerError expected.
    std::variant<QuorvelAPI::Status, ServerError> expected;
};

// Headers that mark a JSON body; rows that leave them out send none.
HttpHeaders json()
{
    return {{"Content-Type", "application/json"}};
}

class QuorvelAPIJudgingTest : public ApiServerFixture {};

TEST_F(QuorvelAPIJudgingTest, StatusAndBodyGiveOneResult)
{
    // From the rows, on 2xx an email record wins, a string error is taken as the code, and
    // anything else is unexpected with that status. On other statuses a string error gives the
    // code, and a 426 without a body gives update_required. A non-object body, a non-string error
    // or a challenge without a body gives unexpected.
    const JudgingCase table[] = {
        {"2xx with the record", 200, R"({"email":"a@b.c"})", json(), QuorvelAPI::Status{"a@b.c"}},
        {"extra keys are ignored", 200, R"({"email":"a@b.c","plan":"pro"})", json(), QuorvelAPI::Status{"a@b.c"}},
        {"the record wins over an error key on 2xx", 200, R"({"email":"a@b.c","error":"busy"})", json(),
         QuorvelAPI::Status{"a@b.c"}},
        {"any 2xx counts", 201, R"({"email":"a@b.c"})", json(), QuorvelAPI::Status{"a@b.c"}},
        {"2xx with neither record nor error", 200, R"({"user":"a@b.c"})", json(), ServerError::unexpected(200)},
        {"2xx with a mistyped member", 200, R"({"email":5})", json(), ServerError::unexpected(200)},
        {"2xx with an empty body", 204, "", {}, ServerError::unexpected(204)},
        {"2xx with an error body", 200, R"({"error":"unauthorized"})", json(),
         ServerError::code(QStringLiteral("unauthorized"))},
        {"426 without a body", 426, "", {}, ServerError::code(QStringLiteral("update_required"))},
        {"426 with an error body", 426, R"({"error":"busy"})", json(), ServerError::code(QStringLiteral("busy"))},
        {"500 with an error body", 500, R"({"error":"service"})", json(), ServerError::code(QStringLiteral("service"))},
        {"500 with a page",
         500,
         "<html><body>Internal error</body></html>",
         {{"Content-Type", "text/html"}},
         ServerError::unexpected(500)},
        {"error that is not a string", 400, R"({"error":42})", json(), ServerError::unexpected(400)},
        {"error body in a JSON array", 400, R"([{"error":"busy"}])", json(), ServerError::unexpected(400)},
        {"404 with an error body", 404, R"({"error":"not_found"})", json(),
         ServerError::code(QStringLiteral("not_found"))},
        {"503 with an unknown code", 503, R"({"error":"upstream_unavailable"})", json(),
         ServerError::code(QStringLiteral("upstream_unavailable"))},
        // Qt sees a challenge here and asks for credentials; none are given, and the body decides.
        {"401 with a challenge and an error body",
         401,
         R"({"error":"device_revoked"})",
         {{"Content-Type", "application/json"}, {"WWW-Authenticate", "Bearer realm=\"quorvel\""}},
         ServerError::code(QStringLiteral("device_revoked"))},
        {"401 with a basic challenge and no body",
         401,
         "",
         {{"WWW-Authenticate", "Basic realm=\"quorvel\""}},
         ServerError::unexpected(401)},
        {"403 with an error body", 403, R"({"error":"rate_limited"})", json(),
         ServerError::code(QStringLiteral("rate_limited"))},
    };

    const QuorvelAPI client = api();
    for (const JudgingCase &row : table) {
        FailureRule rule = FailureRule::answer(row.status, row.body);
        rule.headers = row.headers;
        // Each row replaces the previous rule on the status path, so one answer never leaks into
        // the next row.
        server.setFailure(QStringLiteral("api/v1/app/status"), rule);

        const auto outcome = finish(client.request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"),
                                                                       std::nullopt, QStringLiteral("token")));
        // Rows expecting a record compare the decoded value; the others compare the ServerError,
        // which serverError reports as none when the request succeeded.
        if (const auto *status = std::get_if<QuorvelAPI::Status>(&row.expected)) {
            ASSERT_TRUE(outcome.value.has_value()) << row.name << ": " << outcome.errorText();
            EXPECT_EQ(*outcome.value, *status) << row.name;
        } else {
            EXPECT_EQ(serverError(outcome), std::get<ServerError>(row.expected)) << row.name;
        }
    }
}

TEST_F(QuorvelAPIJudgingTest, AnswersWithoutTheNetworkAreJudgedTheSameWay)
{
    // The pure judging, for the bare JSON value a logout may answer with.
    EXPECT_EQ(QuorvelAPI::judge<QuorvelAPI::StringMap>({200, "null"}), QuorvelAPI::StringMap{});
    // A JSON null yields an empty map, just like {}, while an object with a non-string value and
    // an empty body both throw.
    const QuorvelAPI::StringMap empty{QMap<QString, QString>()};
    EXPECT_EQ(QuorvelAPI::judge<QuorvelAPI::StringMap>({200, "{}"}), empty);
    EXPECT_THROW(QuorvelAPI::judge<QuorvelAPI::StringMap>({200, R"({"ok":true})"}), ServerError);
    EXPECT_THROW(QuorvelAPI::judge<QuorvelAPI::StringMap>({200, ""}), ServerError);
}

TEST_F(QuorvelAPIJudgingTest, TextsOfTheAnswerAreTakenUnchanged)
{
    // U+FEFF leads each text to show that it is kept, even when the text is nothing but marks.
    const QString mark = QStringLiteral("\uFEFF");
    for (const QString &text : {mark + QStringLiteral("Текст"), mark + QStringLiteral("text"), mark + mark}) {
        const QByteArray body = R"({"text":")" + text.toUtf8() + R"("})";
        EXPECT_EQ(QuorvelAPI::judge<QuorvelAPI::Processed>({200, body}), QuorvelAPI::Processed{text})
            << body.toStdString();
    }
}

struct ProcessingCase {
    const char *name;
    FailureRule answer;
    ServerError expected;
};

// On the processing endpoint too_long becomes too_long_text, with the same description as a real
// too_long_text, and other codes and unexpected answers pass unchanged. The status endpoint keeps
// too_long.
TEST_F(QuorvelAPIJudgingTest, TooLongMeansTheTextOnlyWhenProcessing)
{
    const QString token = signIn();
    const QuorvelAPI client = api();
    const ProcessingCase table[] = {
        {"too_long", FailureRule::errorCode(QStringLiteral("too_long"), 413),
         ServerError::code(QStringLiteral("too_long_text"))},
        {"too_long_text", FailureRule::errorCode(QStringLiteral("too_long_text"), 413),
         ServerError::code(QStringLiteral("too_long_text"))},
        {"other codes pass", FailureRule::errorCode(QStringLiteral("timeout"), 504),
         ServerError::code(QStringLiteral("timeout"))},
        {"unexpected passes", FailureRule::answer(502, "Bad gateway"), ServerError::unexpected(502)},
    };
    for (const ProcessingCase &row : table) {
        server.setFailure(QStringLiteral("api/v1/process"), row.answer);
        const auto outcome =
            finish(client.process(QStringLiteral("текст"), ProcessingRequest::builtIn(ProcessingMode::cleanup), token));
        EXPECT_EQ(serverError(outcome), row.expected) << row.name;
        EXPECT_EQ(serverError(outcome)->errorDescription(), row.expected.errorDescription()) << row.name;
    }

    // The same code on the status endpoint keeps its own meaning.
    server.setFailure(QStringLiteral("api/v1/app/status"), FailureRule::errorCode(QStringLiteral("too_long"), 413));
    const auto status =
        finish(client.request<QuorvelAPI::Status>(QStringLiteral("api/v1/app/status"), std::nullopt, token));
    EXPECT_EQ(serverError(status), ServerError::code(QStringLiteral("too_long")));
}

TEST_F(QuorvelAPIJudgingTest, ASupportLinkMustBeAnAbsoluteUrl)
{
    const QString token = signIn();
    const QuorvelAPI client = api();

    // With no rule set, the server's own link is returned, and its host matches supportChatURL's.
    const auto served = finish(client.supportLink(token));
    ASSERT_TRUE(served.value.has_value()) << served.errorText();
    EXPECT_EQ(served.value->host(), supportChatURL().host());

    // Text, empty, relative and unparsable urls are all rejected, and every row, the 201 one
    // included, expects unexpected with status 200.
    const std::pair<int, QByteArray> broken[] = {
        {200, R"({"url":"not a url"})"},
        {200, R"({"url":""})"},
        {200, R"({"url":"support/chat"})"},
        {201, R"({"url":"http://exa mple.org/"})"},
    };
    for (const auto &[status, body] : broken) {
        server.setFailure(QStringLiteral("api/v1/app/support-link"), FailureRule::answer(status, body));
        const auto outcome = finish(client.supportLink(token));
        EXPECT_EQ(serverError(outcome), ServerError::unexpected(200)) << body.toStdString();
    }
}

} // namespace
} // namespace quorvel
