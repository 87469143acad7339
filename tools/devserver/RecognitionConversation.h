#pragma once

#include "Recognizer.h"
#include "StreamingRecognitionHandler.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWebSocket>

#include <memory>
#include <optional>

namespace quorvel::devserver {

// One recognition socket from "{}" to the close; a child of its socket.
class RecognitionConversation : public QObject {
    Q_OBJECT
public:
    RecognitionConversation(QWebSocket *socket, StreamingRecognitionHandler *handler, qsizetype recordIndex,
                            std::unique_ptr<Recognizer> recognizer, bool versionKnown);

    // Answers "busy" instead of the first token message, once this much audio has come.
    void answerBusyAfter(qint64 audioBytes);

private:
    enum class Phase { opening, streaming, ended };

    void onText(const QString &message);
    void onBinary(const QByteArray &message);
    void sendTokens(const RecognizerUpdate &update, bool last);
    void send(const QJsonObject &message);
    void fail(const QString &code);
    void endAndLinger();
    RecognitionRecord *record();

    QWebSocket *m_socket;
    QPointer<StreamingRecognitionHandler> m_handler;
    qsizetype m_record;
    std::unique_ptr<Recognizer> m_recognizer;
    RecognitionBehaviour m_behaviour;
    Phase m_phase = Phase::opening;
    int m_tokenMessages = 0;
    bool m_closingFirst = false;
    QString m_live;
    std::optional<qint64> m_busyAfter;
};

} // namespace quorvel::devserver
