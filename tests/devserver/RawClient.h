#pragma once

#include "support/EventLoop.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>

#include <algorithm>

namespace quorvel::devserver {

// A plain TCP client that writes raw bytes and collects what comes back.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { m_received += m_socket.readAll(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void send(const QByteArray &bytes) { m_socket.write(bytes); }
    // Sends the bytes in pieces of the given sizes (taken in turn), each on its way and seen by the
    // server's event loop before the next is written.
    void sendInPieces(const QByteArray &bytes, const QList<qsizetype> &sizes)
    {
        qsizetype at = 0;
        for (qsizetype i = 0; at < bytes.size(); ++i) {
            const qsizetype size = std::min(sizes[i % sizes.size()], bytes.size() - at);
            m_socket.write(bytes.mid(at, size));
            at += size;
            test::runUntil([&] { return m_socket.bytesToWrite() == 0; });
            test::drainEvents(2);
        }
    }
    // The whole answers that have arrived so far, without waiting.
    qsizetype answered() const { return split().size(); }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket.abort(); }
    // Runs the loop until `count` whole answers have arrived.
    QList<QByteArray> answers(int count)
    {
        test::runUntil(
            [&] { return split().size() >= count || m_socket.state() == QAbstractSocket::UnconnectedState; });
        return split();
    }
    bool closedByServer()
    {
        return test::runUntil([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
    }

private:
    // The answers received so far, each head and body.
    QList<QByteArray> split() const
    {
        QList<QByteArray> out;
        qsizetype at = 0;
        while (true) {
            const qsizetype end = m_received.indexOf("\r\n\r\n", at);
            if (end < 0)
                break;
            const QByteArray head = m_received.mid(at, end - at);
            const qsizetype lengthAt = head.toLower().indexOf("content-length: ");
            const qsizetype length = lengthAt < 0 ? 0 : head.mid(lengthAt + 16).split('\r').first().toLongLong();
            if (m_received.size() < end + 4 + length)
                break;
            out.append(m_received.mid(at, end + 4 + length - at));
            at = end + 4 + length;
        }
        return out;
    }

    QTcpSocket m_socket;
    QByteArray m_received;
};

inline QByteArray statusLine(const QByteArray &answer)
{
    return answer.left(answer.indexOf("\r\n"));
}

} // namespace quorvel::devserver
