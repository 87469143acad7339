/*
 * Wraps one QWebSocket as awaitable sends and receives on the main thread. Qt signals are routed
 * through m_context: text and binary messages go to deliver, which settles the one open claim or
 * queues the message in m_inbox; errors and disconnection go to lose, which fails m_connected and
 * any open claim with connectionLost. Sends first wait on m_connected, which the connected signal
 * sets. A single-shot timer aborts an upgrade that runs too long. m_closed makes close happen
 * once, and the destructor lets the socket linger for the server's close answer.
 */
#include "engine/recognition/RecognitionSocket.h"

#include "base/async/Cancelled.h"
#include "engine/recognition/RecognitionError.h"

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QWebSocket>

#include <algorithm>

namespace quorvel {

namespace {

// Qt writes extra upgrade headers as they are: a line break in a value would add headers of its own.
bool isSafeHeaderValue(const QByteArray &value)
{
    // The c >= 0 test matters where char is signed: bytes of 0x80 and above are then negative and
    // pass, so UTF-8 text in a token is kept, while control bytes 0x00 to 0x1f and DEL are
    // refused.
    return std::none_of(value.begin(), value.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; });
}

} // namespace

RecognitionSocket::RecognitionSocket(const Request &request, const RecognitionTimeouts &timeouts)
    : m_socket(new QWebSocket()), m_timeouts(timeouts)
{
    // Incoming frames and messages are both limited to maxServerMessageSize.
    m_socket->setMaxAllowedIncomingFrameSize(maxServerMessageSize);
    m_socket->setMaxAllowedIncomingMessageSize(maxServerMessageSize);

    // Signals go through m_context, so the destructor can drop every one of these connections at
    // once.
    QObject::connect(m_socket, &QWebSocket::connected, &m_context, [this] {
        m_upgradeTimer.stop();
        m_connected.set();
    });
    QObject::connect(m_socket, &QWebSocket::textMessageReceived, &m_context,
                     [this](const QString &message) { deliver(message.toUtf8()); });
    QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, &m_context,
                     [this](const QByteArray &message) { deliver(message); });
    QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &m_context,
                     [this](QAbstractSocket::SocketError) {
                         // The status is read only while the upgrade has not finished; an error
                         // after the connection is open leaves m_refusedStatus unset.
                         if (!m_connected.isSettled())
                             m_refusedStatus = statusOfHandshakeError(m_socket->errorString());
                         lose();
                     });
    QObject::connect(m_socket, &QWebSocket::disconnected, &m_context, [this] { lose(); });

    // Qt's upgrade has no time limit of its own.
    m_upgradeTimer.setSingleShot(true);
    m_upgradeTimer.setTimerType(Qt::PreciseTimer);
    // Fires only once; the upgrade is aborted only when it has not finished by then.
    QObject::connect(&m_upgradeTimer, &QTimer::timeout, &m_context, [this] {
        if (!m_connected.isSettled())
            m_socket->abort();
    });
    m_upgradeTimer.start(m_timeouts.upgrade);

    const QByteArray authorization = "Bearer " + request.token.toUtf8();
    const QByteArray version = request.appVersion.toUtf8();
    // Because lose fails m_connected, the first send then throws connectionLost from
    // awaitConnected.
    if (!isSafeHeaderValue(authorization) || !isSafeHeaderValue(version)) {
        // Nothing is sent: the attempt fails as if the server could not be reached.
        lose();
        return;
    }
    QNetworkRequest upgrade(request.url);
    upgrade.setRawHeader("Authorization", authorization);
    upgrade.setRawHeader("X-Quorvel-Version", version);
    m_socket->open(upgrade);
}

RecognitionSocket::~RecognitionSocket()
{
    // close does nothing when the socket was already closed.
    close(QWebSocketProtocol::CloseCodeNormal);
    // After this no signal of the socket reaches the lambdas that use this object.
    QObject::disconnect(m_socket, nullptr, &m_context, nullptr);
    QWebSocket *socket = m_socket;
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Deleting a socket that is still closing would reset the connection under the close frame.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // The timer uses the socket as its context, so it is dropped if the socket is deleted on
    // disconnected before the linger ends.
    QTimer::singleShot(m_timeouts.closeLinger, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

SharedResult<QByteArray> RecognitionSocket::claimNextMessage()
{
    SharedResult<QByteArray> claim;
    // A message that came before the claim is taken first, oldest first, so the order of messages
    // is kept.
    if (!m_inbox.empty()) {
        claim.set(std::move(m_inbox.front()));
        m_inbox.pop_front();
    } else if (m_lost) {
        // With the connection gone and nothing queued, the claim fails at once instead of waiting
        // forever.
        claim.fail(RecognitionError::connectionLost());
    } else {
        Q_ASSERT_X(!m_claim, "RecognitionSocket", "one receive at a time");
        m_claim = claim;
    }
    return claim;
}

void RecognitionSocket::releaseClaim(SharedResult<QByteArray> claim)
{
    // Claims are taken one after another, so an open one is the current claim.
    if (claim.isSettled())
        return;
    // Clearing m_claim keeps a later deliver from settling a claim that has been given up.
    m_claim.reset();
    claim.fail(Cancelled());
}

QCoro::Task<QByteArray> RecognitionSocket::awaitMessage(SharedResult<QByteArray> claim, std::stop_token stop)
{
    // The callback runs when the wait is cancelled: the claim is dropped and the socket closes
    // with 1001.
    QCoro::Task<QByteArray> waiting = claim.wait(std::move(stop), [this] {
        m_claim.reset();
        goAway();
    });
    QByteArray message = co_await waiting;
    co_return message;
}

QCoro::Task<QByteArray> RecognitionSocket::receive(std::stop_token stop)
{
    return awaitMessage(claimNextMessage(), std::move(stop));
}

QCoro::Task<void> RecognitionSocket::awaitConnected(std::stop_token stop)
{
    if (!m_connected.isSettled()) {
        QCoro::Task<void> waiting = m_connected.wait(stop, [this] { goAway(); });
        co_await waiting;
    }
    // A stop that came while the upgrade was still pending, or that was already requested, is
    // reported as cancellation before any check of the connection.
    throwIfCancelled(stop);
    // m_closed also fails here, so no message is sent after close.
    if (m_lost || m_closed)
        throw RecognitionError::connectionLost();
}

QCoro::Task<void> RecognitionSocket::sendText(QString text, std::stop_token stop)
{
    co_await awaitConnected(stop);
    // sendTextMessage returns the number of bytes sent, compared with the UTF-8 length; for "{}"
    // both are 2, and for the empty end-of-audio message both are 0.
    const QByteArray bytes = text.toUtf8();
    if (m_socket->sendTextMessage(text) != bytes.size())
        throw RecognitionError::connectionLost();
}

QCoro::Task<void> RecognitionSocket::sendBinary(QByteArray data, std::stop_token stop)
{
    co_await awaitConnected(stop);
    if (m_socket->sendBinaryMessage(data) != data.size())
        throw RecognitionError::connectionLost();
}

void RecognitionSocket::close(QWebSocketProtocol::CloseCode code)
{
    if (m_closed)
        return;
    m_closed = true;
    m_upgradeTimer.stop();
    // Before the upgrade has finished no close frame can be sent, so the socket is aborted.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(code);
    else
        m_socket->abort();
}

void RecognitionSocket::deliver(QByteArray message)
{
    if (m_claim) {
        SharedResult<QByteArray> claim = *m_claim;
        // m_claim is emptied before the claim settles, so code that runs when the claim settles
        // can take a new claim without meeting the old one.
        m_claim.reset();
        claim.set(std::move(message));
        return;
    }
    m_inbox.push_back(std::move(message));
}

void RecognitionSocket::lose()
{
    // m_lost makes every later claim fail at once.
    m_lost = true;
    m_upgradeTimer.stop();
    m_connected.fail(RecognitionError::connectionLost());
    if (m_claim) {
        SharedResult<QByteArray> claim = *m_claim;
        m_claim.reset();
        claim.fail(RecognitionError::connectionLost());
    }
}

std::optional<int> RecognitionSocket::statusOfHandshakeError(const QString &errorString)
{
    // Qt 6.4 tells the status of a refused upgrade only in this description (in the translation of
    // the running locale when one is installed), not through an API.
    static const char *const source = "QWebSocketPrivate::processHandshake: Unhandled http status code: %1 (%2).";
    // The running locale's translation is tried first, then Qt's untranslated text.
    for (const QString &form : {QCoreApplication::translate("QWebSocket", source), QString::fromLatin1(source)}) {
        QString pattern = QRegularExpression::escape(form);
        // The escaped placeholders are replaced in their escaped form, because that form is what
        // escape left in the pattern; %1 becomes three digits, %2 any text.
        pattern.replace(QRegularExpression::escape(QStringLiteral("%1")), QStringLiteral("(\\d{3})"));
        pattern.replace(QRegularExpression::escape(QStringLiteral("%2")), QStringLiteral(".*"));
        // The match is anchored to the whole description, and %2 may span line breaks; for example
        // a description ending "status code: 503 (Service Unavailable)." gives 503.
        const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = expression.match(errorString);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    // No form matched: the description names no status.
    return std::nullopt;
}

} // namespace quorvel
