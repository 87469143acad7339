/*
 * Relays TCP between test clients and a local server, one Link per accepted client holding both
 * sockets. Requests go upstream as they arrive, buffered in toUpstream until the upstream
 * connects. Answers go straight back unless the link is holding, in which case they pile up in
 * held until release. holdNextAnswerTo arms a single link: the first request containing the path
 * disarms it. An upstream close during a hold is put off until release delivers the held bytes.
 */
#include "HoldingProxy.h"

#include <QTcpSocket>

namespace quorvel::test {

HoldingProxy::HoldingProxy(quint16 targetPort, QObject *parent) : QObject(parent), m_targetPort(targetPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HoldingProxy::accept);
}

HoldingProxy::~HoldingProxy()
{
    for (Link *link : std::as_const(m_links)) {
        // Handlers into this proxy are cut before deleting, so the client's destruction cannot
        // reach drop for a Link freed here; the upstream socket is the client's child and goes
        // with it.
        link->upstream->disconnect(this);
        link->client->disconnect(this);
        delete link->client;
        delete link;
    }
}

bool HoldingProxy::listen()
{
    // Port 0 lets the system pick a free port, which baseURL then reads back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl HoldingProxy::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

qsizetype HoldingProxy::heldBytes() const
{
    qsizetype total = 0;
    for (const Link *link : m_links)
        total += link->held.size();
    return total;
}

void HoldingProxy::release()
{
    const QList<Link *> links = m_links.values();
    for (Link *link : links) {
        if (!link->holding)
            continue;
        link->holding = false;
        link->client->write(link->held);
        link->held.clear();
        // The server may have closed while the answer was held, so the client is disconnected only
        // now that it has the bytes.
        if (link->upstreamClosed)
            link->client->disconnectFromHost();
    }
}

void HoldingProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *link = new Link;
        link->client = client;
        // Parenting the upstream socket to the client means deleting the client deletes it too.
        link->upstream = new QTcpSocket(client);
        m_links.insert(client, link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] { forwardRequest(link); });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { drop(link); });
        connect(link->upstream, &QTcpSocket::connected, this, [link] {
            link->upstream->write(link->toUpstream);
            link->toUpstream.clear();
        });
        connect(link->upstream, &QTcpSocket::readyRead, this, [this, link] { forwardAnswer(link); });
        connect(link->upstream, &QTcpSocket::disconnected, this, [link] {
            link->upstreamClosed = true;
            if (!link->holding)
                link->client->disconnectFromHost();
        });
        link->upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

void HoldingProxy::forwardRequest(Link *link)
{
    const QByteArray data = link->client->readAll();
    // A request line names its path right after the method: "GET /api/v1/app/status HTTP/1.1".
    if (!m_holdPath.isEmpty() && data.contains(' ' + m_holdPath + ' ')) {
        // Clearing the path makes the hold apply to one request only.
        link->holding = true;
        m_holdPath.clear();
    }
    // Data that arrives before the upstream connects is kept and written out by the connected
    // handler.
    if (link->upstream->state() == QAbstractSocket::ConnectedState)
        link->upstream->write(data);
    else
        link->toUpstream += data;
}

void HoldingProxy::forwardAnswer(Link *link)
{
    const QByteArray data = link->upstream->readAll();
    if (link->holding)
        link->held += data;
    else
        link->client->write(data);
}

void HoldingProxy::drop(Link *link)
{
    m_links.remove(link->client);
    link->client->deleteLater(); // takes the upstream socket with it
    delete link;
}

} // namespace quorvel::test
