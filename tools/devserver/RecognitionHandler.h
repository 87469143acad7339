#pragma once

#include <QObject>
#include <QString>

class QWebSocket;

namespace quorvel::devserver {

// Who is on the other end of an accepted transcribe socket.
struct RecognitionContext {
    QString email;
    QString deviceID;
    QString appVersion; // the "X-Quorvel-Version" header of the upgrade
};

// The recognition behaviour behind "api/v1/transcribe". The server checks the token, accepts the
// upgrade and hands each socket of a signed-in account to accept(); the handler owns the conversation
// from then on (the socket is parented to the server and deleted when it disconnects).
class RecognitionHandler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void accept(QWebSocket *socket, const RecognitionContext &context) = 0;
};

// The stand-in until recognition is served: it answers the opening message with
// {"error_code": "upstream_unavailable"} and closes the socket normally.
class UnavailableRecognitionHandler final : public RecognitionHandler {
    Q_OBJECT
public:
    using RecognitionHandler::RecognitionHandler;
    void accept(QWebSocket *socket, const RecognitionContext &context) override;
};

} // namespace quorvel::devserver
