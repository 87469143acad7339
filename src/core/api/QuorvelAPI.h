#pragma once

#include "core/api/ServerError.h"
#include "core/modes/ProcessingRequest.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <concepts>
#include <optional>
#include <stop_token>

namespace quorvel {

// A record the backend answers with, decoded from the JSON body: every listed key is required and a
// JSON string; other keys are ignored.
template <typename T>
concept ApiResponse = requires(const QJsonValue &json)
{
    {
        T::fromJson(json)
        } -> std::same_as<std::optional<T>>;
};

// The application's one client of its backend. A cheap value: the network session it sends through,
// the API base URL and the inactivity time-out. Every copy behaves alike; the default one sends through
// the process-wide session to the base URL of the build settings.
//
// Operations are coroutines for the main thread. They throw ServerError for every failure, and the
// async kit's cancellation error (never a ServerError) when their stop token is requested while they
// run; callers end silently on the latter. Nothing is kept between calls, and nothing sent (password,
// token, body) is ever logged.
class QuorvelAPI {
public:
    // The flat JSON object of a request body; every value is a string.
    using Body = QMap<QString, QString>;

    struct Options {
        QUrl baseURL = defaultBaseURL();
        // A request that receives nothing for this long fails with ServerError::network().
        std::chrono::milliseconds inactivityTimeout = std::chrono::seconds(75);
    };

    // The answer of "api/v1/app/status".
    struct Status {
        QString email;
        static std::optional<Status> fromJson(const QJsonValue &json);
        friend bool operator==(const Status &, const Status &) = default;
    };
    // The answer of "api/v1/app/login".
    struct Login {
        QString token;
        QString email;
        static std::optional<Login> fromJson(const QJsonValue &json);
        friend bool operator==(const Login &, const Login &) = default;
    };
    // The answer of "api/v1/app/support-link".
    struct SupportLink {
        QString url;
        static std::optional<SupportLink> fromJson(const QJsonValue &json);
        friend bool operator==(const SupportLink &, const SupportLink &) = default;
    };
    // The answer of "api/v1/process".
    struct Processed {
        QString text;
        static std::optional<Processed> fromJson(const QJsonValue &json);
        friend bool operator==(const Processed &, const Processed &) = default;
    };
    // The error body any endpoint may answer with: {"error": "<code>"}.
    struct Failure {
        QString error;
        static std::optional<Failure> fromJson(const QJsonValue &json);
        friend bool operator==(const Failure &, const Failure &) = default;
    };
    // An answer whose content is not used (logout): JSON null, or an object whose values are all
    // strings.
    struct StringMap {
        std::optional<QMap<QString, QString>> fields;
        static std::optional<StringMap> fromJson(const QJsonValue &json);
        friend bool operator==(const StringMap &, const StringMap &) = default;
    };

    // What came back from the server before judging: the HTTP status and the body.
    struct Answer {
        int status = 0;
        QByteArray body;
    };

    // Through the process-wide session, with the default options.
    QuorvelAPI();
    explicit QuorvelAPI(QNetworkAccessManager *session);
    QuorvelAPI(QNetworkAccessManager *session, Options options);

    // The process-wide session, made on first use on the main thread and owned by the application
    // object.
    static QNetworkAccessManager *sharedSession();
    // The build setting, or for development the address in $QUORVEL_API_BASE_URL (read once per
    // process; an address that is not http or https is refused with a line in the log).
    static QUrl defaultBaseURL();
    static inline constexpr const char *apiBaseURLVariable = "QUORVEL_API_BASE_URL";
    // The rule of defaultBaseURL: `override` when it is an http or https address (a "/" is added to
    // its path so that endpoint paths resolve under it), else the build setting.
    static QUrl baseURLFrom(const QString &override, const char *buildSetting);
    // The version sent in the "X-Quorvel-Version" header and in bodies: the build's short version, or
    // "0" when the build has none. Made once.
    static QString appVersion();
    static QString appVersionFrom(const char *shortVersion);

    QUrl baseURL() const { return m_options.baseURL; }
    const Options &options() const { return m_options; }
    QNetworkAccessManager *session() const { return m_session; }

    // The base URL with the path appended as a path component ("api/v1/app/status").
    QUrl endpointURL(const QString &path) const;
    // The recognition WebSocket: the base with "api/v1/transcribe" appended, its scheme "ws" for an
    // "http" base and "wss" for any other.
    QUrl transcribeURL() const;

    // One request, judged. With a body (even an empty one) the method is POST with a JSON body, else
    // GET; with a token an "Authorization: Bearer <token>" header is sent.
    //   status:  request<Status>("api/v1/app/status", std::nullopt, token)
    //   logout:  request<StringMap>("api/v1/app/logout", Body{}, token)
    template <ApiResponse Response>
    QCoro::Task<Response> request(QString path, std::optional<Body> body, std::optional<QString> token,
                                  std::stop_token stop = {}) const
    {
        const Answer answer = co_await send(std::move(path), std::move(body), std::move(token), std::move(stop));
        co_return judge<Response>(answer);
    }

    // POST "api/v1/app/login" with email, password, device_id and app_version; no token.
    QCoro::Task<Login> login(QString email, QString password, QString deviceID, std::stop_token stop = {}) const;
    // GET "api/v1/app/support-link"; a "url" that is not a URL gives ServerError::unexpected(200).
    QCoro::Task<QUrl> supportLink(QString token, std::stop_token stop = {}) const;
    // POST "api/v1/process"; the processed text unchanged. The code "too_long" is reported as
    // "too_long_text", since here it can only mean the text.
    QCoro::Task<QString> process(QString text, ProcessingRequest request, QString token,
                                 std::stop_token stop = {}) const;

    // Sends one request and waits for the whole answer. Throws ServerError::network() for a transport
    // failure and the cancellation error when stopped; an HTTP error status is an answer, not a failure.
    QCoro::Task<Answer> send(QString path, std::optional<Body> body, std::optional<QString> token,
                             std::stop_token stop = {}) const;

    // Judging an answer, the same for every endpoint: a 2xx whose body decodes as Response is the
    // result; else an error body gives ServerError::code; else 426 gives "update_required"; else
    // ServerError::unexpected with the status.
    template <ApiResponse Response> static Response judge(const Answer &answer)
    {
        const QJsonValue json = parseBody(answer.body);
        if (answer.status >= 200 && answer.status <= 299) {
            if (std::optional<Response> decoded = Response::fromJson(json))
                return std::move(*decoded);
        }
        throw failureOf(answer.status, json);
    }
    // The error of an answer that did not give the expected record.
    static ServerError failureOf(int status, const QJsonValue &json);
    // The body as JSON; undefined when it is not JSON.
    static QJsonValue parseBody(const QByteArray &body);

    // The request body of a processing request: text and mode, and for a custom mode its instruction.
    static Body processingBody(const QString &text, const ProcessingRequest &request);

private:
    QPointer<QNetworkAccessManager> m_session;
    Options m_options;
};

} // namespace quorvel
