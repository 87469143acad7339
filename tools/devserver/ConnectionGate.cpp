/*
 * Counts admitted connections and pauses or resumes the listening server to match. admit() drains
 * the server's queue while below the limit, release() runs once per connection and readmits queued
 * ones, and onAcceptError() marks descriptor exhaustion and arms a one-shot timer.
 * updateAccepting() is the one place that calls pause or resume, and it acts only when the wanted
 * state changes.
 */
#include "ConnectionGate.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <utility>

namespace quorvel::devserver {

ConnectionGate::ConnectionGate(QTcpServer *server, int maxConnections, std::chrono::milliseconds acceptRetry,
                               std::function<void(QTcpSocket *)> onAdmitted, QObject *parent)
    : QObject(parent), m_server(server), m_maxConnections(maxConnections), m_onAdmitted(std::move(onAdmitted))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(acceptRetry);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        m_outOfDescriptors = false;
        updateAccepting();
    });
    connect(server, &QTcpServer::newConnection, this, &ConnectionGate::admit);
    connect(server, &QTcpServer::acceptError, this, &ConnectionGate::onAcceptError);
}

void ConnectionGate::admit()
{
    while (m_open < m_maxConnections) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (socket == nullptr)
            break;
        ++m_open;
        // Whichever comes first, once.
        const auto counted = std::make_shared<bool>(true);
        const auto releaseOnce = [this, counted] {
            if (std::exchange(*counted, false))
                release();
        };
        connect(socket, &QAbstractSocket::disconnected, this, releaseOnce);
        connect(socket, &QObject::destroyed, this, releaseOnce);
        m_onAdmitted(socket);
    }
    updateAccepting();
}

void ConnectionGate::onAcceptError(QAbstractSocket::SocketError error)
{
    if (error != QAbstractSocket::SocketResourceError)
        return;
    // Qt has stopped accepting already; it is resumed once something was freed or the pause is over.
    m_server->pauseAccepting();
    m_accepting = false;
    m_outOfDescriptors = true;
    m_retry.start();
}

void ConnectionGate::release()
{
    --m_open;
    // An ended connection frees a descriptor, so accepting may resume before the retry timer
    // fires.
    m_outOfDescriptors = false;
    // Connections that waited in the server's own queue while the gate was full come first.
    if (m_server->hasPendingConnections())
        admit();
    else
        updateAccepting();
}

void ConnectionGate::updateAccepting()
{
    const bool accept = m_open < m_maxConnections && !m_outOfDescriptors;
    // Skipping unchanged states keeps the pause and resume calls in step with m_accepting.
    if (accept == m_accepting)
        return;
    m_accepting = accept;
    if (accept)
        m_server->resumeAccepting();
    else
        m_server->pauseAccepting();
}

} // namespace quorvel::devserver
