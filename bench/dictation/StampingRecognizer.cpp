/*
 * Delegates to the wrapped recognizer and marks endOfAudio just before its finish runs, so the
 * stamp excludes the finishing work.
 */
#include "StampingRecognizer.h"

StampingRecognizer::StampingRecognizer(std::unique_ptr<quorvel::devserver::Recognizer> recognizer,
                                       std::shared_ptr<DictationStamps> stamps)
    : m_recognizer(std::move(recognizer)), m_stamps(std::move(stamps))
{
}

quorvel::devserver::RecognizerUpdate StampingRecognizer::finish()
{
    DictationStamps::mark(m_stamps->endOfAudio);
    return m_recognizer->finish();
}
