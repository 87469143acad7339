/*
 * Parses the command-line misbehaviour forms and starts one conversation per accepted socket. Each
 * conversation gets its own record and a fresh recognizer from the factory. The configured busy
 * answers go to the first sockets, in order of acceptance.
 */
#include "StreamingRecognitionHandler.h"

#include "RecognitionConversation.h"

#include <QWebSocket>

namespace quorvel::devserver {

bool RecognitionBehaviour::apply(const QString &spec)
{
    bool ok = true;
    if (spec == u"silent") {
        silent = true;
    } else if (spec == u"no-finished") {
        omitFinished = true;
    } else if (spec == u"busy-first") {
        busySockets = 1;
    } else if (spec.startsWith(u"drop-after=")) {
        // mid(11) skips "drop-after="; a non-number or a negative count makes apply return false.
        dropAfterAudioBytes = spec.mid(11).toLongLong(&ok);
        ok = ok && *dropAfterAudioBytes >= 0;
    } else if (spec.startsWith(u"error-after=") && spec.indexOf(u':') > 12 && !spec.endsWith(u':')) {
        const qsizetype colon = spec.indexOf(u':');
        errorAfterMessages = spec.mid(12, colon - 12).toInt(&ok);
        errorCode = spec.mid(colon + 1);
        ok = ok && *errorAfterMessages >= 0;
    } else {
        ok = false;
    }
    return ok;
}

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
    // Records are only appended, so this index keeps naming this socket's record.
    const qsizetype index = m_records.size() - 1;
    auto *conversation =
        new RecognitionConversation(socket, this, index, m_recognizers(), !context.appVersion.isEmpty());
    // busySockets counts down once per accept, so only that many sockets answer busy.
    if (m_behaviour.busySockets > 0) {
        --m_behaviour.busySockets;
        conversation->answerBusyAfter(m_behaviour.busyAfterAudioBytes);
    }
    emit recordChanged(index);
}

} // namespace quorvel::devserver
