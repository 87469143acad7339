/*
 * Drives one streaming-recognition WebSocket session and writes everything it sees and sends into
 * the handler's record at m_record. The client must first send the text "{}", then binary audio,
 * then an empty text message for end of audio. Each phase reacts only to its expected message and
 * fails with an error code otherwise. Audio feeds the recognizer, whose updates become token
 * messages. The handler's behaviour can inject drops, busy answers, silence or errors. After the
 * final answer or any failure, the client is expected to close, and a timer closes it from here if
 * it does not.
 */
#include "RecognitionConversation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <chrono>

namespace quorvel::devserver {

namespace {

// A message at least this often while audio comes, so the client sees the server is alive in a
// long pause too.
constexpr qint64 bytesPerHeartbeat = 32000;

qint64 audioMilliseconds(qint64 bytes)
{
    // Counts 32 bytes of audio as one millisecond, so the 32000-byte heartbeat step is 1000 ms of
    // audio.
    return bytes / 32;
}

} // namespace

RecognitionConversation::RecognitionConversation(QWebSocket *socket, StreamingRecognitionHandler *handler,
                                                 qsizetype recordIndex, std::unique_ptr<Recognizer> recognizer,
                                                 bool versionKnown)
    : QObject(socket), m_socket(socket), m_handler(handler), m_record(recordIndex), m_recognizer(std::move(recognizer)),
      m_behaviour(handler->behaviour())
{
    connect(socket, &QWebSocket::textMessageReceived, this, &RecognitionConversation::onText);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &RecognitionConversation::onBinary);
    connect(socket, &QWebSocket::aboutToClose, this, [this] {
        // Qt sets the peer's code just before it answers a close frame; our own close sets ours.
        if (RecognitionRecord *r = record(); r && !m_closingFirst) {
            // Skipped when this side closed or aborted first, so only a code chosen by the peer is
            // recorded.
            r->closeCode = int(m_socket->closeCode());
            m_handler->touched(m_record);
        }
    });
    connect(socket, &QWebSocket::disconnected, this, [this] {
        if (RecognitionRecord *r = record()) {
            r->disconnected = true;
            m_handler->touched(m_record);
        }
    });
    // The client learns of an unknown version like it learns of any other refusal of its session.
    if (!versionKnown)
        fail(QStringLiteral("update_required"));
}

void RecognitionConversation::answerBusyAfter(qint64 audioBytes)
{
    // 0 answers busy right after the opening message; any other value answers busy once the
    // received audio reaches that many bytes.
    m_busyAfter = audioBytes;
}

RecognitionRecord *RecognitionConversation::record()
{
    // Gives null once the handler is gone; every recording step then becomes a no-op.
    return m_handler ? &m_handler->record(m_record) : nullptr;
}

void RecognitionConversation::onText(const QString &message)
{
    if (m_phase == Phase::ended)
        return;
    if (m_phase == Phase::opening) {
        if (message != u"{}") {
            fail(QStringLiteral("bad_request"));
            return;
        }
        m_phase = Phase::streaming;
        if (RecognitionRecord *r = record())
            r->opened = true;
        if (m_busyAfter == 0)
            fail(QStringLiteral("busy"));
        return;
    }
    if (!message.isEmpty()) {
        fail(QStringLiteral("bad_request"));
        return;
    }
    const auto endOfAudio = std::chrono::steady_clock::now();
    if (RecognitionRecord *r = record())
        r->endOfAudio = true;
    // In busy mode the end of audio is answered with busy instead of a transcript.
    if (m_busyAfter) {
        fail(QStringLiteral("busy"));
        return;
    }
    m_phase = Phase::ended;
    sendTokens(m_recognizer->finish(), true);
    m_socket->flush();
    // The answer time runs from receipt of the end-of-audio message to after the flush of the
    // final message.
    if (RecognitionRecord *r = record()) {
        r->answerMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - endOfAudio).count();
        m_handler->touched(m_record);
    }
    endAndLinger();
}

void RecognitionConversation::onBinary(const QByteArray &message)
{
    if (m_phase == Phase::ended)
        return;
    if (m_phase == Phase::opening) {
        fail(QStringLiteral("bad_request"));
        return;
    }
    RecognitionRecord *r = record();
    // Without a record the audio is neither kept nor recognised.
    if (!r)
        return;
    const qint64 before = r->audio.size();
    r->audio += message;
    r->chunks.append(message.size());
    m_handler->touched(m_record);
    // The drop threshold counts all audio received, so the connection is aborted by the chunk that
    // reaches it, without any close handshake.
    if (m_behaviour.dropAfterAudioBytes && r->audio.size() >= *m_behaviour.dropAfterAudioBytes) {
        m_phase = Phase::ended;
        m_closingFirst = true;
        m_socket->abort();
        return;
    }
    // Once busy mode is set, audio is recorded but never fed to the recognizer.
    if (m_busyAfter) {
        if (r->audio.size() >= *m_busyAfter)
            fail(QStringLiteral("busy"));
        return;
    }
    const RecognizerUpdate update = m_recognizer->feed(message);
    // Example: 31000 bytes before plus a 2000-byte chunk gives 33000, which crosses into the next
    // 32000-byte step and forces a message even with unchanged text.
    const bool heartbeat = before / bytesPerHeartbeat != r->audio.size() / bytesPerHeartbeat;
    if (!update.finals.isEmpty() || update.live != m_live || heartbeat)
        sendTokens(update, false);
}

void RecognitionConversation::sendTokens(const RecognizerUpdate &update, bool last)
{
    if (m_behaviour.silent)
        return;
    // After that many token messages, the next one is replaced by the configured error, which ends
    // the session.
    if (m_behaviour.errorAfterMessages && m_tokenMessages >= *m_behaviour.errorAfterMessages) {
        fail(m_behaviour.errorCode);
        return;
    }
    // Updated only when a message actually goes out, so the unchanged-text check compares against
    // what the client last saw.
    m_live = update.live;
    QJsonArray tokens;
    for (const QString &text : update.finals)
        tokens.append(QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("is_final"), true}});
    if (!update.live.isEmpty())
        tokens.append(QJsonObject{{QStringLiteral("text"), update.live}, {QStringLiteral("is_final"), false}});
    const RecognitionRecord *r = record();
    const qint64 processed = audioMilliseconds(r ? r->audio.size() : 0);
    QJsonObject message{{QStringLiteral("tokens"), tokens},
                        {QStringLiteral("total_audio_proc_ms"), processed},
                        {QStringLiteral("final_audio_proc_ms"), processed}};
    if (last && !m_behaviour.omitFinished)
        message.insert(QStringLiteral("finished"), true);
    ++m_tokenMessages;
    send(message);
}

void RecognitionConversation::send(const QJsonObject &message)
{
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    if (RecognitionRecord *r = record()) {
        // Recorded before sending, so the record holds each message even if the socket is already
        // closing.
        r->sent.append(bytes);
        m_handler->touched(m_record);
    }
    m_socket->sendTextMessage(QString::fromUtf8(bytes));
}

void RecognitionConversation::fail(const QString &code)
{
    m_phase = Phase::ended;
    send(QJsonObject{{QStringLiteral("error_code"), code}});
    endAndLinger();
}

void RecognitionConversation::endAndLinger()
{
    // The client closes; only one that never does is closed from here, with a close handshake.
    const std::chrono::milliseconds linger = m_handler ? m_handler->m_closeLinger : std::chrono::seconds(10);
    // The timer is tied to this object, so it never fires after the conversation has been
    // destroyed; setting m_closingFirst keeps this side's close code out of the record.
    QTimer::singleShot(linger, this, [this] {
        m_closingFirst = true;
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    });
}

} // namespace quorvel::devserver
