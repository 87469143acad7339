#include "StreamingRecognitionHandler.h"

#include "RecognitionConversation.h"

#include <QWebSocket>

namespace quorvel::devserver {

StreamingRecognitionHandler::StreamingRecognitionHandler(RecognizerFactory recognizers, QObject *parent)
    : RecognitionHandler(parent), m_recognizers(std::move(recognizers))
{
}

void StreamingRecognitionHandler::accept(QWebSocket *socket, const RecognitionContext &context)
{
    RecognitionRecord record;
    record.email = context.email;
    record.appVersion = context.appVersion;
    m_records.append(record);
    const qsizetype index = m_records.size() - 1;
    auto *conversation =
        new RecognitionConversation(socket, this, index, m_recognizers(), !context.appVersion.isEmpty());
    if (m_behaviour.busySockets > 0) {
        --m_behaviour.busySockets;
        conversation->answerBusyAfter(m_behaviour.busyAfterAudioBytes);
    }
    emit recordChanged(index);
}

} // namespace quorvel::devserver
