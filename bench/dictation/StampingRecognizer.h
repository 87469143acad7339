#pragma once

#include "DictationStamps.h"

#include "Recognizer.h"

#include <memory>

// The backend's recognizer, noting when the end of the audio reached it: the conversation asks for
// the last words the moment the client's end-of-audio marker arrives.
class StampingRecognizer final : public quorvel::devserver::Recognizer {
public:
    StampingRecognizer(std::unique_ptr<quorvel::devserver::Recognizer> recognizer,
                       std::shared_ptr<DictationStamps> stamps);

    quorvel::devserver::RecognizerUpdate feed(const QByteArray &audio) override { return m_recognizer->feed(audio); }
    quorvel::devserver::RecognizerUpdate finish() override;

private:
    std::unique_ptr<quorvel::devserver::Recognizer> m_recognizer;
    std::shared_ptr<DictationStamps> m_stamps;
};
