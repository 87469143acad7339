#pragma once

#include "HttpRequestParser.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QTcpSocket;

namespace quorvel::devserver {

class DevServer;

// One accepted TCP connection: reads requests one after another (keep-alive), has the server answer
// each, and hands the socket to the WebSocket server when a request asks for an upgrade. Bytes are
// only peeked until a whole request is there, so an upgrade request reaches the WebSocket server
// unread.
//
// A connection on which nothing moves for `idleTimeout` (no byte arrives, none of ours is taken) is
// closed, so a client that goes quiet cannot hold it forever; one whose answer is withheld on purpose
// (a stall) is left to the client.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, DevServer *server, HttpParseLimits limits,
                   std::chrono::milliseconds idleTimeout);

    // Closes the connection at once, unanswered; the object goes away on a later turn, so this is
    // safe from inside a signal of the server.
    void drop();

private:
    void readRequests();
    void refuse(int status, const QByteArray &reason);
    void closeAfterWriting();
    void stall();

    QTcpSocket *m_socket;
    QPointer<DevServer> m_server;
    HttpParseLimits m_limits;
    QTimer m_idle;
    // Set once an answer is withheld or the connection is closing: nothing more is read.
    bool m_done = false;
};

} // namespace quorvel::devserver
