#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace quorvel::test {

// A TCP proxy in front of a local HTTP server that can keep one answer back: the answer to the next
// request for a chosen path reaches the client only when the test releases it. That puts a slow answer
// exactly where a test wants it.
class HoldingProxy : public QObject {
    Q_OBJECT
public:
    explicit HoldingProxy(quint16 targetPort, QObject *parent = nullptr);
    ~HoldingProxy() override;

    bool listen();
    QUrl baseURL() const;

    // The answer to the next request whose path is `path` ("/api/v1/app/status") is held.
    void holdNextAnswerTo(const QByteArray &path) { m_holdPath = path; }
    // Bytes of held answers that the server has sent.
    qsizetype heldBytes() const;
    // Lets every held answer through.
    void release();

private:
    struct Link {
        QTcpSocket *client = nullptr;
        QTcpSocket *upstream = nullptr;
        QByteArray toUpstream; // until the upstream connection is up
        bool holding = false;
        QByteArray held;
        bool upstreamClosed = false;
    };

    void accept();
    void forwardRequest(Link *link);
    void forwardAnswer(Link *link);
    void drop(Link *link);

    QTcpServer m_server;
    quint16 m_targetPort;
    QByteArray m_holdPath;
    QHash<QTcpSocket *, Link *> m_links; // by client socket
};

} // namespace quorvel::test
