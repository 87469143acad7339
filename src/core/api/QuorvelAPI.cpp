#include "core/api/QuorvelAPI.h"

#include "BuildConfig.h"
#include "base/BackendContract.h"
#include "base/JsonFormat.h"
#include "base/async/AwaitSignal.h"
#include "base/async/Cancelled.h"
#include "core/api/SiteLinks.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel {

namespace {

std::optional<QString> stringMember(const QJsonValue &json, const QString &key)
{
    if (!json.isObject())
        return std::nullopt;
    return json::toString(json.toObject().value(key));
}

// A record of one required string member.
template <typename Record> std::optional<Record> oneStringRecord(const QJsonValue &json, const QString &key)
{
    std::optional<QString> value = stringMember(json, key);
    if (!value)
        return std::nullopt;
    return Record{std::move(*value)};
}

// Failures of the transport rather than answers of the server: connection, TLS, time-out, proxy,
// redirect and protocol errors. Qt also reports HTTP error statuses as errors of the reply; those are
// answers and are judged by their body like any other.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    if (error < QNetworkReply::ContentAccessDenied) // the connection and proxy groups
        return true;
    return error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

// Owns a reply for the length of one request. The session deletes its replies when it goes away
// itself, hence the guarded pointer.
class ReplyOwner {
public:
    explicit ReplyOwner(QNetworkReply *reply) : m_reply(reply) {}
    ~ReplyOwner()
    {
        if (m_reply)
            m_reply->deleteLater();
    }
    ReplyOwner(const ReplyOwner &) = delete;
    ReplyOwner &operator=(const ReplyOwner &) = delete;

    QNetworkReply *get() const { return m_reply; }

private:
    QPointer<QNetworkReply> m_reply;
};

} // namespace

std::optional<QuorvelAPI::Status> QuorvelAPI::Status::fromJson(const QJsonValue &json)
{
    return oneStringRecord<Status>(json, QStringLiteral("email"));
}

std::optional<QuorvelAPI::Login> QuorvelAPI::Login::fromJson(const QJsonValue &json)
{
    std::optional<QString> token = stringMember(json, QStringLiteral("token"));
    std::optional<QString> email = stringMember(json, QStringLiteral("email"));
    if (!token || !email)
        return std::nullopt;
    return Login{*token, *email};
}

std::optional<QuorvelAPI::SupportLink> QuorvelAPI::SupportLink::fromJson(const QJsonValue &json)
{
    return oneStringRecord<SupportLink>(json, QStringLiteral("url"));
}

std::optional<QuorvelAPI::Processed> QuorvelAPI::Processed::fromJson(const QJsonValue &json)
{
    return oneStringRecord<Processed>(json, QStringLiteral("text"));
}

std::optional<QuorvelAPI::Failure> QuorvelAPI::Failure::fromJson(const QJsonValue &json)
{
    return oneStringRecord<Failure>(json, QStringLiteral("error"));
}

std::optional<QuorvelAPI::StringMap> QuorvelAPI::StringMap::fromJson(const QJsonValue &json)
{
    if (json.isNull())
        return StringMap{};
    if (!json.isObject())
        return std::nullopt;
    QMap<QString, QString> fields;
    const QJsonObject object = json.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<QString> value = json::toString(it.value());
        if (!value)
            return std::nullopt;
        fields.insert(it.key(), *value);
    }
    return StringMap{std::move(fields)};
}

QuorvelAPI::QuorvelAPI() : QuorvelAPI(sharedSession()) {}

QuorvelAPI::QuorvelAPI(QNetworkAccessManager *session) : QuorvelAPI(session, Options()) {}

QuorvelAPI::QuorvelAPI(QNetworkAccessManager *session, Options options)
    : m_session(session), m_options(std::move(options))
{
}

QNetworkAccessManager *QuorvelAPI::sharedSession()
{
    static QPointer<QNetworkAccessManager> session;
    if (!session)
        session = new QNetworkAccessManager(QCoreApplication::instance());
    return session;
}

QUrl QuorvelAPI::defaultBaseURL()
{
    static const QUrl url = baseURLFrom(qEnvironmentVariable(apiBaseURLVariable), build::apiBaseURL);
    return url;
}

QUrl QuorvelAPI::baseURLFrom(const QString &override, const char *buildSetting)
{
    if (!override.isEmpty()) {
        QUrl url(override, QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty()) {
            if (!url.path().endsWith(u'/'))
                url.setPath(url.path() + u'/');
            qInfo("API base URL from %s: %s", apiBaseURLVariable, qPrintable(url.toString()));
            return url;
        }
        qWarning("%s is not an http or https address; using the built-in API base URL", apiBaseURLVariable);
    }
    return QUrl(QString::fromUtf8(buildSetting));
}

QString QuorvelAPI::appVersion()
{
    static const QString version = appVersionFrom(build::shortVersion);
    return version;
}

QString QuorvelAPI::appVersionFrom(const char *shortVersion)
{
    const QString version = QString::fromUtf8(shortVersion);
    return version.isEmpty() ? QStringLiteral("0") : version;
}

QUrl QuorvelAPI::endpointURL(const QString &path) const
{
    return appendingPathComponent(m_options.baseURL, path);
}

QUrl QuorvelAPI::transcribeURL() const
{
    QUrl url = endpointURL(backend::transcribePath);
    url.setScheme(url.scheme() == u"http" ? QStringLiteral("ws") : QStringLiteral("wss"));
    return url;
}

QJsonValue QuorvelAPI::parseBody(const QByteArray &body)
{
    QJsonParseError error;
    // Keeps a leading U+FEFF of a text (a rewrite is shown unchanged); Qt's own reader drops it.
    const QJsonDocument document = json::parseDocument(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
    }
    // The document parser takes only objects and arrays; the one bare value an answer may be is null.
    if (body.trimmed() == "null")
        return QJsonValue(QJsonValue::Null);
    return QJsonValue(QJsonValue::Undefined);
}

ServerError QuorvelAPI::failureOf(int status, const QJsonValue &json)
{
    if (std::optional<Failure> failure = Failure::fromJson(json))
        return ServerError::code(failure->error);
    if (status == 426)
        return ServerError::code(QStringLiteral("update_required"));
    return ServerError::unexpected(status);
}

QuorvelAPI::Body QuorvelAPI::processingBody(const QString &text, const ProcessingRequest &request)
{
    Body body{{QStringLiteral("text"), text}};
    if (const std::optional<ProcessingMode> mode = request.builtInMode()) {
        body.insert(QStringLiteral("mode"), mode->rawValue());
    } else {
        body.insert(QStringLiteral("mode"), QStringLiteral("custom"));
        body.insert(QStringLiteral("instruction"), request.instruction().value_or(QString()));
    }
    return body;
}

QCoro::Task<QuorvelAPI::Answer> QuorvelAPI::send(QString path, std::optional<Body> body, std::optional<QString> token,
                                                 std::stop_token stop) const
{
    // Everything this call needs of the client is copied before the first suspension, so the caller's
    // value may go away while the request runs.
    const QPointer<QNetworkAccessManager> session = m_session;
    QNetworkRequest request(endpointURL(path));
    throwIfCancelled(stop);
    if (!session)
        throw ServerError::network();

    request.setTransferTimeout(int(m_options.inactivityTimeout.count()));
    request.setRawHeader(backend::versionHeader, appVersion().toUtf8());
    if (token)
        request.setRawHeader(backend::authorizationHeader, backend::bearerScheme + ' ' + token->toUtf8());
    // A 401 is judged by its body: no stored credentials are offered in a retry.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The bearer token must not follow a redirect to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    QByteArray payload;
    if (body) {
        QJsonObject object;
        for (auto it = body->cbegin(); it != body->cend(); ++it)
            object.insert(it.key(), it.value());
        payload = json::compact(object);
        request.setHeader(QNetworkRequest::ContentTypeHeader, backend::jsonContentType);
    }
    const ReplyOwner reply(body ? session->post(request, payload) : session->get(request));

    // Qt's own inactivity time-out aborts a reply with the same error as abort() does, so a stop is
    // told apart by the wait itself: it ends with Cancelled, and the hook aborts the reply.
    QNetworkReply *const pending = reply.get();
    bool waitCancelled = false;
    try {
        if (!pending->isFinished()) {
            QCoro::Task<void> finished =
                awaitSignal(pending, &QNetworkReply::finished, stop, [pending] { pending->abort(); });
            co_await finished;
        }
    } catch (const Cancelled &) {
        waitCancelled = true;
    }
    if (waitCancelled || !reply.get()) {
        // Without a stop the reply went away with its session: the request got no answer.
        if (stop.stop_requested())
            throw Cancelled();
        throw ServerError::network();
    }

    const QNetworkReply::NetworkError error = pending->error();
    if (error == QNetworkReply::OperationCanceledError && stop.stop_requested())
        throw Cancelled();
    const QVariant status = pending->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(error) || !status.isValid())
        throw ServerError::network();
    co_return Answer{status.toInt(), pending->readAll()};
}

QCoro::Task<QuorvelAPI::Login> QuorvelAPI::login(QString email, QString password, QString deviceID,
                                                 std::stop_token stop) const
{
    Body body{
        {QStringLiteral("email"), email},
        {QStringLiteral("password"), password},
        {QStringLiteral("device_id"), deviceID},
        {QStringLiteral("app_version"), appVersion()},
    };
    Login answer = co_await request<Login>(backend::loginPath, std::move(body), std::nullopt, std::move(stop));
    co_return answer;
}

QCoro::Task<QUrl> QuorvelAPI::supportLink(QString token, std::stop_token stop) const
{
    const SupportLink answer =
        co_await request<SupportLink>(backend::supportLinkPath, std::nullopt, std::move(token), std::move(stop));
    // Only an absolute URL can be opened; anything else counts as a link that does not parse.
    const QUrl url(answer.url, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        throw ServerError::unexpected(200);
    co_return url;
}

QCoro::Task<QString> QuorvelAPI::process(QString text, ProcessingRequest request, QString token,
                                         std::stop_token stop) const
{
    Body body = processingBody(text, request);
    try {
        const Processed answer =
            co_await this->request<Processed>(backend::processPath, std::move(body), std::move(token), std::move(stop));
        co_return answer.text;
    } catch (const ServerError &error) {
        // The server's "too_long" names the length of a dictation; for a text to process it means the
        // text, which has a message of its own.
        if (error.isCode(u"too_long"))
            throw ServerError::code(QStringLiteral("too_long_text"));
        throw;
    }
}

} // namespace quorvel
