/*
 * Serves the backend API over HTTP and the recognition WebSocket on one loopback listener.
 * Connections pass a ConnectionGate and become HttpConnections; respond() answers plain requests
 * by recording them, applying any forced failure and otherwise routing by path and method.
 * decideUpgrade() judges upgrade requests and remembers each accepted one by client port, until
 * QWebSocketServer reports the socket, which then goes to the recognition handler or is sent an
 * error code and closed.
 */
#include "DevServer.h"

#include "BuildConfig.h"
#include "ConnectionGate.h"
#include "HttpConnection.h"
#include "TextRewriter.h"
#include "base/BackendContract.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

namespace quorvel::devserver {

namespace {

// As requests carry them: from the root.
const QString statusPath = u'/' + backend::statusPath;
const QString loginPath = u'/' + backend::loginPath;
const QString logoutPath = u'/' + backend::logoutPath;
const QString supportLinkPath = u'/' + backend::supportLinkPath;
const QString processPath = u'/' + backend::processPath;
const QString diagnosticsPath = u'/' + backend::diagnosticsPath;
const QString transcribePath = u'/' + backend::transcribePath;

// Both api/v1/process and /api/v1/process become /api/v1/process, so callers may name paths either
// way.
QString normalisedPath(const QString &path)
{
    return path.startsWith(u'/') ? path : u'/' + path;
}

std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    // A parse error, or valid JSON that is not an object such as [1], gives none, which the
    // handlers answer with 400.
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The string members of a body, or none when one is missing or not a string.
std::optional<QStringList> strings(const QJsonObject &object, const QStringList &keys)
{
    QStringList values;
    for (const QString &key : keys) {
        const QJsonValue value = object.value(key);
        if (!value.isString())
            return std::nullopt;
        values.append(value.toString());
    }
    return values;
}

HttpResponse badRequest()
{
    return HttpResponse::error(400, QStringLiteral("bad_request"));
}

HttpResponse methodNotAllowed()
{
    return HttpResponse::error(405, QStringLiteral("method_not_allowed"));
}

// The credentials of "Bearer <token>"; the scheme is case-insensitive, as every HTTP auth scheme is.
QString bearerToken(const HttpRequest &request)
{
    // The value is trimmed, split at its first space, and the rest trimmed again: "bearer  abc "
    // gives scheme bearer and token abc; a value without a space gives an empty token.
    const QByteArray value = request.header(backend::authorizationHeader).trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space < 0 || value.first(space).compare(backend::bearerScheme, Qt::CaseInsensitive) != 0)
        return {};
    return QString::fromUtf8(value.sliced(space + 1).trimmed());
}

} // namespace

DevServer::DevServer(DevServerOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_tcp(new QTcpServer(this)), m_gate(nullptr),
      m_webSockets(
          new QWebSocketServer(QStringLiteral("Quorvel development backend"), QWebSocketServer::NonSecureMode, this)),
      m_recognition(new UnavailableRecognitionHandler(this))
{
    // With no accounts given, the default one is added to the options as well, so
    // m_options.accounts lists exactly who can log in.
    if (m_options.accounts.isEmpty())
        m_options.accounts.append(defaultAccount());
    for (const DevAccount &account : std::as_const(m_options.accounts))
        m_accounts.addAccount(account);
    // Going through setFailure normalises each path and keeps only the last rule given for it.
    for (const auto &[path, rule] : std::as_const(m_options.failures))
        setFailure(path, rule);
    if (m_options.supportChatURL.isEmpty())
        m_options.supportChatURL = QUrl(QString::fromUtf8(build::supportChatURL));

    const DevServerLimits &bounds = m_options.serverLimits;
    // Each admitted socket becomes a new HttpConnection with the parse limits and idle timeout.
    m_gate = new ConnectionGate(
        m_tcp, bounds.maxConnections, bounds.acceptRetry,
        [this](QTcpSocket *socket) {
            new HttpConnection(socket, this, m_options.limits, m_options.serverLimits.idleTimeout);
        },
        this);
    connect(m_webSockets, &QWebSocketServer::newConnection, this, &DevServer::acceptWebSockets);
}

DevServer::~DevServer() = default;

DevAccount DevServer::defaultAccount()
{
    return {QStringLiteral("dev@quorvel.test"), QStringLiteral("quorvel-dev")};
}

bool DevServer::listen(quint16 port)
{
    return m_tcp->listen(QHostAddress::LocalHost, port);
}

QString DevServer::errorString() const
{
    return m_tcp->errorString();
}

quint16 DevServer::port() const
{
    return m_tcp->serverPort();
}

QUrl DevServer::baseURL() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(QStringLiteral("/"));
    return url;
}

void DevServer::close()
{
    // The listener closes first so nothing new arrives during teardown; pending upgrade decisions
    // are forgotten, then direct-child HTTP connections are dropped and WebSockets aborted and
    // deleted later.
    m_tcp->close();
    m_pendingSockets.clear();
    const QList<HttpConnection *> connections = findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly);
    for (HttpConnection *connection : connections)
        connection->drop();
    const QList<QWebSocket *> sockets = findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly);
    for (QWebSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

void DevServer::setFailure(const QString &path, FailureRule rule)
{
    const QString key = normalisedPath(path);
    // At most one rule per path: a new rule replaces an earlier one and moves to the end of the
    // list.
    m_failures.removeIf([&key](const auto &entry) { return entry.first == key; });
    m_failures.append({key, std::move(rule)});
}

void DevServer::clearFailures()
{
    m_failures.clear();
}

QList<HttpRequest> DevServer::requestsTo(const QString &path) const
{
    const QString key = normalisedPath(path);
    QList<HttpRequest> matching;
    for (const HttpRequest &request : m_requests) {
        if (request.path == key)
            matching.append(request);
    }
    return matching;
}

void DevServer::setRecognitionHandler(RecognitionHandler *handler)
{
    // deleteLater lets the old handler outlive the current event; handler must not be null, since
    // it is reparented unconditionally.
    if (m_recognition)
        m_recognition->deleteLater();
    handler->setParent(this);
    m_recognition = handler;
}

void DevServer::record(const HttpRequest &request)
{
    // Every request is recorded before any failure or routing decision, forced and stalled ones
    // included; with maxRecorded 10000 the 10001st request pushes out the oldest.
    m_requests.append(request);
    if (m_requests.size() > m_options.serverLimits.maxRecorded)
        m_requests.removeFirst();
}

std::optional<FailureRule> DevServer::takeFailure(const QString &path)
{
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->first != path)
            continue;
        FailureRule rule = it->second;
        // With remaining 2, the first request leaves 1 and the second reaches 0 and erases the
        // rule; a rule with remaining 0 is never decremented and stays until cleared. The returned
        // copy is taken before the decrement.
        if (it->second.remaining > 0 && --it->second.remaining == 0)
            m_failures.erase(it);
        return rule;
    }
    return std::nullopt;
}

std::optional<HttpResponse> DevServer::respond(const HttpRequest &request)
{
    record(request);
    const QString method = QString::fromLatin1(request.method);
    // Forced failures come before routing, so they apply whatever the method or token; a stall
    // reports status 0 and leaves the request unanswered.
    if (const std::optional<FailureRule> rule = takeFailure(request.path)) {
        if (rule->stall) {
            emit served(method, request.path, 0);
            return std::nullopt;
        }
        const HttpResponse response = rule->response();
        emit served(method, request.path, response.status);
        return response;
    }
    const HttpResponse response = route(request);
    emit served(method, request.path, response.status);
    return response;
}

HttpResponse DevServer::route(const HttpRequest &request)
{
    const QString &path = request.path;
    // Paths are matched before methods, so a wrong method on a known path gets 405 while any
    // method on an unknown path gets 404.
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (path == statusPath)
        return get ? status(request) : methodNotAllowed();
    if (path == loginPath)
        return post ? login(request) : methodNotAllowed();
    if (path == logoutPath)
        return post ? logout(request) : methodNotAllowed();
    if (path == supportLinkPath)
        return get ? supportLink(request) : methodNotAllowed();
    if (path == processPath)
        return post ? process(request) : methodNotAllowed();
    if (path == diagnosticsPath)
        return post ? acceptDiagnostics(request) : methodNotAllowed();
    // Plain HTTP to the transcribe path gets 400; only upgrade requests are handled, in
    // decideUpgrade().
    if (path == transcribePath)
        return HttpResponse::error(400, QStringLiteral("websocket_required"));
    return HttpResponse::error(404, QStringLiteral("not_found"));
}

std::variant<AccountRegistry::Session, HttpResponse> DevServer::authorize(const HttpRequest &request) const
{
    auto session = m_accounts.authorize(bearerToken(request));
    // The registry's code, unauthorized or device_revoked, becomes the body of a 401.
    if (const QString *code = std::get_if<QString>(&session))
        return HttpResponse::error(401, *code);
    return std::get<AccountRegistry::Session>(session);
}

HttpResponse DevServer::login(const HttpRequest &request)
{
    const std::optional<QJsonObject> body = jsonObject(request.body);
    // All three fields must be present as strings; no body, a non-object or a number in place of a
    // string gives 400 before the registry is asked.
    const std::optional<QStringList> fields =
        body ? strings(*body, {QStringLiteral("email"), QStringLiteral("password"), QStringLiteral("device_id")})
             : std::nullopt;
    if (!fields)
        return badRequest();
    auto issued = m_accounts.login(fields->at(0), fields->at(1), fields->at(2));
    if (const QString *code = std::get_if<QString>(&issued))
        return HttpResponse::error(401, *code);
    const auto &login = std::get<AccountRegistry::Issued>(issued);
    return HttpResponse::json(200, {{QStringLiteral("token"), login.token}, {QStringLiteral("email"), login.email}});
}

HttpResponse DevServer::logout(const HttpRequest &request)
{
    // When the token is not live it cannot be live for authorize() either, so that call always
    // yields its 401, which tells an unknown token from one displaced by another device.
    if (!m_accounts.logout(bearerToken(request))) {
        auto session = authorize(request);
        return std::get<HttpResponse>(session);
    }
    return HttpResponse::json(200, {});
}

HttpResponse DevServer::status(const HttpRequest &request) const
{
    auto session = authorize(request);
    if (const HttpResponse *refused = std::get_if<HttpResponse>(&session))
        return *refused;
    return HttpResponse::json(200, {{QStringLiteral("email"), std::get<AccountRegistry::Session>(session).email}});
}

HttpResponse DevServer::supportLink(const HttpRequest &request) const
{
    auto session = authorize(request);
    if (const HttpResponse *refused = std::get_if<HttpResponse>(&session))
        return *refused;
    QUrl url = m_options.supportChatURL;
    // QUrlQuery starts from the base URL's own query, so start is added after any items already
    // there.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("start"), std::get<AccountRegistry::Session>(session).email);
    url.setQuery(query);
    return HttpResponse::json(200, {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}});
}

HttpResponse DevServer::process(const HttpRequest &request)
{
    auto session = authorize(request);
    if (const HttpResponse *refused = std::get_if<HttpResponse>(&session))
        return *refused;
    const std::optional<QJsonObject> body = jsonObject(request.body);
    const std::optional<QStringList> fields =
        body ? strings(*body, {QStringLiteral("text"), QStringLiteral("mode")}) : std::nullopt;
    if (!fields)
        return badRequest();
    // instruction is optional: absent, it reaches the rewriter as an empty string; present but not
    // a string, null included, it gives 400.
    const QJsonValue instruction = body->value(QStringLiteral("instruction"));
    if (!instruction.isUndefined() && !instruction.isString())
        return badRequest();

    auto rewritten = TextRewriter::rewrite(fields->at(0), fields->at(1), instruction.toString());
    if (const auto *rejected = std::get_if<TextRewriter::Rejected>(&rewritten))
        return HttpResponse::error(rejected->status, rejected->code);
    return HttpResponse::json(200, {{QStringLiteral("text"), std::get<QString>(rewritten)}});
}

HttpResponse DevServer::acceptDiagnostics(const HttpRequest &request)
{
    static const QStringList kinds = {QStringLiteral("crash"), QStringLiteral("hang"), QStringLiteral("diagnostic")};
    const std::optional<QJsonObject> body = jsonObject(request.body);
    // kind, app_version and os_version must be strings, kind one of the three listed, and payload
    // an object; only then is the whole body stored, capped like the request log.
    if (!body ||
        !strings(*body, {QStringLiteral("kind"), QStringLiteral("app_version"), QStringLiteral("os_version")}) ||
        !kinds.contains(body->value(QStringLiteral("kind")).toString()) ||
        !body->value(QStringLiteral("payload")).isObject())
        return badRequest();
    m_diagnostics.append(*body);
    if (m_diagnostics.size() > m_options.serverLimits.maxRecorded)
        m_diagnostics.removeFirst();
    return HttpResponse::json(200, {});
}

DevServer::UpgradeDecision DevServer::decideUpgrade(const HttpRequest &request, quint16 peerPort)
{
    record(request);
    const QString method = QString::fromLatin1(request.method);
    if (request.path != transcribePath) {
        emit served(method, request.path, 404);
        return {UpgradeDecision::Kind::refuse, HttpResponse::error(404, QStringLiteral("not_found"))};
    }

    PendingSocket pending;
    // Forced failures are checked before the token, so they apply even to clients without a
    // session.
    if (const std::optional<FailureRule> rule = takeFailure(request.path)) {
        if (rule->stall) {
            emit served(method, request.path, 0);
            return {UpgradeDecision::Kind::stall, {}};
        }
        // A rule with a status refuses the upgrade over HTTP; one without a status lets the
        // upgrade through and reports its code on the socket.
        if (rule->status) {
            const HttpResponse response = rule->response();
            emit served(method, request.path, response.status);
            return {UpgradeDecision::Kind::refuse, response};
        }
        // A bare code is what the recognition service says over an open socket.
        pending.errorCode = rule->code.value_or(QString());
    } else {
        // An invalid token does not refuse the upgrade: the socket is accepted and later sent the
        // registry's code, such as device_revoked.
        auto session = m_accounts.authorize(bearerToken(request));
        if (const QString *code = std::get_if<QString>(&session)) {
            pending.errorCode = *code;
        } else {
            const auto &account = std::get<AccountRegistry::Session>(session);
            pending.context = RecognitionContext{account.email, account.deviceID,
                                                 QString::fromUtf8(request.header(backend::versionHeader))};
        }
    }
    // Keyed by the client's port, which tells connections apart on loopback; acceptWebSockets()
    // takes the entry once the handshake completes. The default-constructed decision means accept.
    m_pendingSockets.insert(peerPort, pending);
    emit served(method, request.path, 101);
    return {};
}

void DevServer::adoptUpgrade(QTcpSocket *socket)
{
    // The socket becomes this server's child and goes to QWebSocketServer, which does the
    // handshake from the request still in it.
    socket->setParent(this);
    m_webSockets->handleConnection(socket);
}

void DevServer::acceptWebSockets()
{
    // Drains every socket that is ready; each is deleted once it disconnects.
    while (QWebSocket *socket = m_webSockets->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // take() removes the entry; a socket with no entry gets a default PendingSocket, with no
        // context and an empty code.
        const PendingSocket pending = m_pendingSockets.take(socket->peerPort());
        // Without a context, or with the handler gone, the client gets one JSON error message and
        // a normal close; an empty code goes out as upstream_unavailable.
        if (!pending.context || !m_recognition) {
            const QString code =
                pending.errorCode.isEmpty() ? QStringLiteral("upstream_unavailable") : pending.errorCode;
            socket->sendTextMessage(QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("error_code"), code}}).toJson(QJsonDocument::Compact)));
            socket->close(QWebSocketProtocol::CloseCodeNormal);
            continue;
        }
        m_recognition->accept(socket, *pending.context);
    }
}

} // namespace quorvel::devserver
