#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace quorvel::devserver {

// Admits the connections of a listening server while fewer than `maxConnections` are open and while
// the process has file descriptors to spare. Otherwise the server stops accepting (the kernel keeps the
// newcomers waiting in its backlog) until a connection ends, or, once descriptors ran out, until a
// pause has passed: a full descriptor table never turns into a loop of failing accepts.
//
// A connection counts from its admission until its socket disconnects or is destroyed, also after it
// was handed on (an upgraded socket still holds its descriptor).
class ConnectionGate : public QObject {
    Q_OBJECT
public:
    ConnectionGate(QTcpServer *server, int maxConnections, std::chrono::milliseconds acceptRetry,
                   std::function<void(QTcpSocket *)> onAdmitted, QObject *parent = nullptr);

    int openCount() const { return m_open; }

private:
    void admit();
    void onAcceptError(QAbstractSocket::SocketError error);
    void release();
    void updateAccepting();

    QTcpServer *m_server;
    const int m_maxConnections;
    std::function<void(QTcpSocket *)> m_onAdmitted;
    QTimer m_retry;
    int m_open = 0;
    bool m_accepting = true;
    bool m_outOfDescriptors = false;
};

} // namespace quorvel::devserver
