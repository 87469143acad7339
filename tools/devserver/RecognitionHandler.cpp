/*
 * Answers each text message on a socket with an upstream_unavailable error, then closes it
 * normally.
 */
#include "RecognitionHandler.h"

#include <QWebSocket>

namespace quorvel::devserver {

void UnavailableRecognitionHandler::accept(QWebSocket *socket, const RecognitionContext &)
{
    // The socket is the context object, so the lambda goes away with the socket.
    connect(socket, &QWebSocket::textMessageReceived, socket, [socket](const QString &) {
        socket->sendTextMessage(QStringLiteral("{\"error_code\":\"upstream_unavailable\"}"));
        socket->close(QWebSocketProtocol::CloseCodeNormal);
    });
}

} // namespace quorvel::devserver
