#pragma once

#include "base/async/SharedResult.h"
#include "engine/recognition/RecognitionTimeouts.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocketProtocol>

#include <QCoro/QCoroTask>

#include <deque>
#include <optional>
#include <stop_token>

class QWebSocket;

namespace quorvel {

// The recognition WebSocket of one attempt, on the main thread, as single operations to await: a
// message sent, a message received. Sends made while the upgrade runs wait for it; incoming messages
// queue until they are asked for, so none is lost between two receives. Cancelling a waiting send or
// receive closes the socket with 1001 (going away) at once. Only the first close goes out: a close
// request on a closed socket changes nothing.
class RecognitionSocket {
public:
    struct Request {
        QUrl url;
        QString token;
        QString appVersion;
    };

    // Starts the upgrade at once: "Authorization: Bearer <token>" and "X-Quorvel-Version" and no
    // other header of our own.
    RecognitionSocket(const Request &request, const RecognitionTimeouts &timeouts);
    // Closes with 1000 if nothing closed it yet; the socket then waits a little for the server's
    // answer to the close before it goes, so the close frame is not cut off by a reset.
    ~RecognitionSocket();
    RecognitionSocket(const RecognitionSocket &) = delete;
    RecognitionSocket &operator=(const RecognitionSocket &) = delete;

    // The next incoming message, claimed now: settled with its bytes (a text message as UTF-8) when
    // it comes, or failed with connectionLost when the connection ends first. This is how the first
    // receive is issued before anything is sent.
    SharedResult<QByteArray> claimNextMessage();
    // Gives up a claim that is still open (the attempt's end); the claim ends with Cancelled.
    void releaseClaim(SharedResult<QByteArray> claim);

    // Waits for a claimed message. Cancelled closes the socket with 1001.
    QCoro::Task<QByteArray> awaitMessage(SharedResult<QByteArray> claim, std::stop_token stop);
    // claimNextMessage() and awaitMessage() in one.
    QCoro::Task<QByteArray> receive(std::stop_token stop);

    // Sends one message, after the upgrade when it still runs. Throws connectionLost when the
    // connection failed or is gone, Cancelled when `stop` fires while waiting (closing with 1001).
    QCoro::Task<void> sendText(QString text, std::stop_token stop);
    QCoro::Task<void> sendBinary(QByteArray data, std::stop_token stop);

    void close(QWebSocketProtocol::CloseCode code);

    // The HTTP status with which the server refused the upgrade; none when the connection failed
    // otherwise, the answer was not HTTP, or the upgrade succeeded.
    std::optional<int> refusedStatus() const { return m_refusedStatus; }

    // The status named in Qt's description of a refused handshake, if it names one.
    static std::optional<int> statusOfHandshakeError(const QString &errorString);

private:
    QCoro::Task<void> awaitConnected(std::stop_token stop);
    void deliver(QByteArray message);
    void lose();
    void goAway() { close(QWebSocketProtocol::CloseCodeGoingAway); }

    QWebSocket *m_socket;
    QObject m_context;
    QTimer m_upgradeTimer;
    RecognitionTimeouts m_timeouts;
    std::deque<QByteArray> m_inbox;
    std::optional<SharedResult<QByteArray>> m_claim;
    SharedResult<void> m_connected;
    std::optional<int> m_refusedStatus;
    bool m_lost = false;
    bool m_closed = false;
};

} // namespace quorvel
