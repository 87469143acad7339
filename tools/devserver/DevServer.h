#pragma once

#include "AccountRegistry.h"
#include "FailureRule.h"
#include "HttpRequestParser.h"
#include "HttpResponse.h"
#include "RecognitionHandler.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace quorvel::devserver {
class ConnectionGate;
}
class QWebSocket;
class QWebSocketServer;

namespace quorvel::devserver {

// Bounds that keep the server healthy under a misbehaving client; tests shorten them.
struct DevServerLimits {
    // A connection on which nothing moves for this long is closed.
    std::chrono::milliseconds idleTimeout{30000};
    // Open connections (upgraded sockets included); more wait in the kernel's backlog.
    int maxConnections = 256;
    // Requests and diagnostics uploads kept for requests() and diagnostics(); the oldest go first.
    qsizetype maxRecorded = 10000;
    // After the process ran out of file descriptors, accepting resumes after this pause (or sooner,
    // when a connection ends).
    std::chrono::milliseconds acceptRetry{500};
};

struct DevServerOptions {
    // The accounts that may log in; none means the default development account alone.
    QList<DevAccount> accounts;
    // Answers forced on endpoints: normalised path ("/api/v1/process") and rule.
    QList<std::pair<QString, FailureRule>> failures;
    // The base of the links the support-link endpoint hands out.
    QUrl supportChatURL;
    HttpParseLimits limits;
    DevServerLimits serverLimits;
};

// The development backend: the whole backend contract of the application on one loopback port. HTTP
// for status, login, logout, support link, processing and diagnostics; the recognition WebSocket on
// the transcribe path of the same port. Every request is recorded so tests can check what the client
// sent. It is a development aid, not a server to expose: it listens on 127.0.0.1 only.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(DevServerOptions options = {}, QObject *parent = nullptr);
    ~DevServer() override;

    static DevAccount defaultAccount();

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    QString errorString() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>/", the API base URL to give the client.
    QUrl baseURL() const;
    // Stops listening and drops every open connection and socket.
    void close();

    AccountRegistry &accounts() { return m_accounts; }
    // Forces an answer on a path ("api/v1/process" or "/api/v1/process") until cleared or used up.
    void setFailure(const QString &path, FailureRule rule);
    void clearFailures();

    // Every request received, in order, bodies and headers as sent (the upgrade requests included); the
    // latest DevServerLimits::maxRecorded of them.
    const QList<HttpRequest> &requests() const { return m_requests; }
    // The requests to one path ("api/v1/process" or "/api/v1/process").
    QList<HttpRequest> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // The diagnostics uploads accepted, in order; the latest DevServerLimits::maxRecorded of them.
    const QList<QJsonObject> &diagnostics() const { return m_diagnostics; }

    // Replaces the recognition behaviour; the server takes ownership.
    void setRecognitionHandler(RecognitionHandler *handler);
    RecognitionHandler *recognitionHandler() const { return m_recognition; }

    // The answer to one plain request; none when the request is to stay unanswered.
    std::optional<HttpResponse> respond(const HttpRequest &request);

    struct UpgradeDecision {
        enum class Kind { accept, refuse, stall };
        Kind kind = Kind::accept;
        HttpResponse response; // for refuse
    };
    // Whether an upgrade request on this connection is accepted; remembers who it is for.
    UpgradeDecision decideUpgrade(const HttpRequest &request, quint16 peerPort);
    // Takes a connection whose upgrade was accepted, its request still unread.
    void adoptUpgrade(QTcpSocket *socket);

signals:
    // One line per answered request, for the console: method, path, status (0 when left unanswered).
    void served(const QString &method, const QString &path, int status);

private:
    // What to do with a socket once its upgrade completes.
    struct PendingSocket {
        std::optional<RecognitionContext> context;
        QString errorCode; // sent as {"error_code": ...} when there is no context
    };

    void record(const HttpRequest &request);
    void acceptWebSockets();
    std::optional<FailureRule> takeFailure(const QString &path);
    HttpResponse route(const HttpRequest &request);
    // The session of the request's bearer token, or the error answer.
    std::variant<AccountRegistry::Session, HttpResponse> authorize(const HttpRequest &request) const;
    HttpResponse login(const HttpRequest &request);
    HttpResponse logout(const HttpRequest &request);
    HttpResponse status(const HttpRequest &request) const;
    HttpResponse supportLink(const HttpRequest &request) const;
    HttpResponse process(const HttpRequest &request);
    HttpResponse acceptDiagnostics(const HttpRequest &request);

    DevServerOptions m_options;
    QTcpServer *m_tcp;
    ConnectionGate *m_gate;
    QWebSocketServer *m_webSockets;
    QPointer<RecognitionHandler> m_recognition;
    AccountRegistry m_accounts;
    QList<std::pair<QString, FailureRule>> m_failures;
    QList<HttpRequest> m_requests;
    QList<QJsonObject> m_diagnostics;
    QHash<quint16, PendingSocket> m_pendingSockets; // by the client's port
};

} // namespace quorvel::devserver
