/*
 * Gives each MicrophoneError kind its localized message; the constructor keeps the UTF-8 form so
 * what() can return a pointer that lives as long as the error.
 */
#include "engine/audio/Microphone.h"

#include "base/Localization.h"

namespace quorvel {

MicrophoneError::MicrophoneError(Kind kind) : m_kind(kind), m_what(errorDescription().toUtf8()) {}

QString MicrophoneError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unavailable:
        return localized(u"Не удалось открыть микрофон.");
    case Kind::disconnected:
        return localized(u"Микрофон отключился.");
    case Kind::failed:
        return localized(u"Микрофон перестал отвечать.");
    }
    return {};
}

} // namespace quorvel
