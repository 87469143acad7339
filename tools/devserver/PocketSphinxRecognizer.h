#pragma once

#include "Recognizer.h"

#include <memory>

namespace quorvel::devserver {

// Offline English speech recognition with PocketSphinx and its US English model: the partial
// hypothesis of the utterance in progress is the live tail; an utterance becomes final at a pause
// and at the end of the audio.
class PocketSphinxRecognizer final : public Recognizer {
public:
    // The decoder over the installed model; none when the model or the library cannot be loaded.
    static std::unique_ptr<PocketSphinxRecognizer> create();
    ~PocketSphinxRecognizer() override;

    RecognizerUpdate feed(const QByteArray &audio) override;
    RecognizerUpdate finish() override;

    struct Decoder;

private:
    static std::unique_ptr<Decoder> loadDecoder();
    explicit PocketSphinxRecognizer(std::unique_ptr<Decoder> decoder);
    RecognizerUpdate endUtterance();
    QString token(const QString &words) const;

    std::unique_ptr<Decoder> m_decoder;
    QByteArray m_oddByte;
    bool m_inUtterance = false;
    bool m_anyFinal = false;
};

} // namespace quorvel::devserver
