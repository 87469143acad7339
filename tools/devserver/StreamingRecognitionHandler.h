#pragma once

#include "RecognitionHandler.h"
#include "Recognizer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvel::devserver {

// How the recognition endpoint misbehaves on purpose, for every socket until changed. A refused
// upgrade and an error code sent at once are the server's failure rules on "api/v1/transcribe".
struct RecognitionBehaviour {
    // Accept everything and never send a message.
    bool silent = false;
    // Send the last message without "finished": true.
    bool omitFinished = false;
    // Drop the connection without a close once this much audio has arrived.
    std::optional<qint64> dropAfterAudioBytes;
    // Send {"error_code": errorCode} after this many token messages.
    std::optional<int> errorAfterMessages;
    QString errorCode = QStringLiteral("busy");
    // The first this many sockets answer {"error_code": "busy"} once `busyAfterAudioBytes` of audio
    // came, before any token: the account's previous dictation is still being closed.
    int busySockets = 0;
    qint64 busyAfterAudioBytes = 0;

    // Adds one command-line form to the behaviour: "silent", "no-finished", "drop-after=BYTES",
    // "busy-first" or "error-after=MESSAGES:CODE". False for anything else.
    bool apply(const QString &spec);
};

// What the endpoint saw on one socket, for tests.
struct RecognitionRecord {
    QString email;
    QString appVersion;
    bool opened = false;     // "{}" came first
    QByteArray audio;        // every binary message, joined
    QList<qsizetype> chunks; // the size of each binary message
    bool endOfAudio = false; // the empty text message came
    // From the end of the audio arriving to the last message handed to the socket, in milliseconds.
    std::optional<double> answerMilliseconds;
    QList<QByteArray> sent;       // the messages sent to the client
    std::optional<int> closeCode; // the client's close, when it closed with a close frame
    bool disconnected = false;
};

// Serves recognition: the client sends "{}" first, then audio as binary messages, then an empty
// text message; the server answers with token messages of the recognizer's words (the final ones
// and a live tail) and, after the end of the audio, a last message with "finished": true. A client
// that breaks the order gets {"error_code": "bad_request"}. The server never closes first while the
// client may still read or send: it waits for the client's close, and closes with a close
// handshake only after `closeLinger`.
class StreamingRecognitionHandler final : public RecognitionHandler {
    Q_OBJECT
public:
    explicit StreamingRecognitionHandler(RecognizerFactory recognizers, QObject *parent = nullptr);

    void accept(QWebSocket *socket, const RecognitionContext &context) override;

    void setBehaviour(RecognitionBehaviour behaviour) { m_behaviour = std::move(behaviour); }
    const RecognitionBehaviour &behaviour() const { return m_behaviour; }
    void setCloseLinger(std::chrono::milliseconds linger) { m_closeLinger = linger; }

    // One record per accepted socket, in order of acceptance.
    const QList<RecognitionRecord> &records() const { return m_records; }

signals:
    // A record changed (a message came or went, the socket closed).
    void recordChanged(qsizetype index);

private:
    friend class RecognitionConversation;
    RecognitionRecord &record(qsizetype index) { return m_records[index]; }
    void touched(qsizetype index) { emit recordChanged(index); }

    RecognizerFactory m_recognizers;
    RecognitionBehaviour m_behaviour;
    std::chrono::milliseconds m_closeLinger = std::chrono::seconds(10);
    QList<RecognitionRecord> m_records;
};

} // namespace quorvel::devserver
