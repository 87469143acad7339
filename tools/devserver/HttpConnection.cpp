/*
 * Serves one TCP connection by re-parsing its peeked bytes after every read and answering requests
 * in order. A request that asks for a WebSocket upgrade is left unread when the server accepts it,
 * and the socket is handed over. Otherwise the request's bytes are consumed and answered, withheld
 * or refused. An idle timer drops quiet connections. m_done makes every later read a no-op once
 * the connection is answered for good, stalled or closing.
 */
#include "HttpConnection.h"

#include "DevServer.h"

#include <QTcpSocket>

namespace quorvel::devserver {

HttpConnection::HttpConnection(QTcpSocket *socket, DevServer *server, HttpParseLimits limits,
                               std::chrono::milliseconds idleTimeout)
    : QObject(server), m_socket(socket), m_server(server), m_limits(limits)
{
    // The socket becomes a child of this object, so it is deleted with it unless handed off first.
    socket->setParent(this);
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleTimeout);
    connect(&m_idle, &QTimer::timeout, this, &HttpConnection::drop);
    m_idle.start();
    // Restarts the idle countdown on traffic in either direction, but only while it is running.
    // Once stall() has stopped it, traffic never revives it.
    const auto moved = [this] {
        if (m_idle.isActive())
            m_idle.start();
    };
    connect(socket, &QTcpSocket::readyRead, this, moved);
    connect(socket, &QTcpSocket::bytesWritten, this, moved);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes may have arrived before the connection was set up.
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::readRequests()
{
    while (!m_done && m_server && m_socket->bytesAvailable() > 0) {
        // Peeks instead of reading, so a partial request stays buffered and the next readyRead
        // parses it again from its start.
        const QByteArray pending = m_socket->peek(m_socket->bytesAvailable());
        HttpParseResult parsed = HttpRequestParser::parse(pending, m_limits);
        // Waits for more bytes; the loop resumes on the next readyRead.
        if (parsed.outcome == HttpParseResult::Outcome::incomplete)
            return;
        if (parsed.outcome == HttpParseResult::Outcome::invalid) {
            refuse(parsed.errorStatus, parsed.errorReason);
            return;
        }

        const HttpRequest &request = parsed.request;
        if (request.isWebSocketUpgrade()) {
            const DevServer::UpgradeDecision decision = m_server->decideUpgrade(request, m_socket->peerPort());
            if (decision.kind == DevServer::UpgradeDecision::Kind::accept) {
                // The WebSocket server reads the upgrade request itself and owns the socket from now.
                m_done = true;
                m_idle.stop();
                // Detaches every signal first, so neither this object's disconnected handler nor
                // readRequests touches a socket it no longer serves.
                disconnect(m_socket, nullptr, this, nullptr);
                m_server->adoptUpgrade(m_socket);
                deleteLater();
                return;
            }
            // Refused or stalled upgrades consume the request, so pipelined bytes after it are not
            // mistaken for it.
            m_socket->read(parsed.consumed);
            if (decision.kind == DevServer::UpgradeDecision::Kind::stall) {
                stall();
                return;
            }
            m_socket->write(decision.response.serialize(false));
            closeAfterWriting();
            return;
        }

        m_socket->read(parsed.consumed);
        const std::optional<HttpResponse> response = m_server->respond(request);
        // The server gives no response when the answer is to be withheld.
        if (!response) {
            stall();
            return;
        }
        // The loop continues, so further keep-alive requests already buffered are answered without
        // waiting for another readyRead.
        m_socket->write(response->serialize(request.keepAlive()));
        if (!request.keepAlive()) {
            closeAfterWriting();
            return;
        }
    }
}

void HttpConnection::stall()
{
    m_done = true;
    // The socket stays open until the client leaves; its disconnected signal then deletes this
    // object.
    m_idle.stop();
}

void HttpConnection::drop()
{
    m_done = true;
    m_idle.stop();
    m_socket->abort();
    deleteLater();
}

void HttpConnection::refuse(int status, const QByteArray &reason)
{
    HttpResponse response = HttpResponse::text(status, reason + '\n');
    m_socket->write(response.serialize(false));
    closeAfterWriting();
}

void HttpConnection::closeAfterWriting()
{
    m_done = true;
    // Qt's disconnectFromHost waits for pending writes to go out before closing, so the answer
    // written just before is still sent.
    m_socket->disconnectFromHost();
}

} // namespace quorvel::devserver
