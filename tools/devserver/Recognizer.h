#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quorvel::devserver {

// What a recognizer has to say after some audio: the words that became final since the last time,
// and the live tail as it stands now.
struct RecognizerUpdate {
    QStringList finals;
    QString live;

    friend bool operator==(const RecognizerUpdate &, const RecognizerUpdate &) = default;
};

// Speech to words for one recognition socket: 16 kHz mono signed 16-bit little-endian audio in.
class Recognizer {
public:
    virtual ~Recognizer() = default;
    virtual RecognizerUpdate feed(const QByteArray &audio) = 0;
    // The audio has ended: everything still open becomes final.
    virtual RecognizerUpdate finish() = 0;
};

using RecognizerFactory = std::function<std::unique_ptr<Recognizer>()>;

// Deterministic words paced by the audio: one word per `bytesPerWord` bytes (0.5 s by default), the
// next word live from half-way. Words are "one", "two", ... "ten", then again.
class ScriptedRecognizer final : public Recognizer {
public:
    static constexpr qint64 halfSecond = 16000;

    explicit ScriptedRecognizer(qint64 bytesPerWord = halfSecond) : m_bytesPerWord(bytesPerWord) {}

    RecognizerUpdate feed(const QByteArray &audio) override;
    RecognizerUpdate finish() override;

    // The text of word `index` (from 0) as a token: with a leading space after the first word.
    static QString word(qint64 index);
    // The final text after `bytes` of audio and the end of the audio.
    static QString textFor(qint64 bytes, qint64 bytesPerWord = halfSecond);

private:
    qint64 m_bytesPerWord;
    qint64 m_received = 0;
    qint64 m_wordsGiven = 0;
};

} // namespace quorvel::devserver
