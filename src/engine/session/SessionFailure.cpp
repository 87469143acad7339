/*
 * Turns the exception that ended a dictation into the message the user sees and, for a recognition
 * error of the server kind, the server's code. The error is rethrown and caught by type, the
 * project's own error types first, then std::exception, then anything else.
 */
#include "engine/session/SessionFailure.h"

#include "base/Localization.h"
#include "core/api/ServerError.h"
#include "engine/audio/Microphone.h"
#include "engine/recognition/RecognitionError.h"

namespace quorvel {

SessionFailure SessionFailure::of(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RecognitionError &e) {
        std::optional<QString> code;
        // Only the server kind carries a code; other recognition errors give the message alone.
        if (e.kind() == RecognitionError::Kind::server)
            code = e.code();
        return {e.errorDescription(), code};
    } catch (const MicrophoneError &e) {
        return {e.errorDescription(), std::nullopt};
    } catch (const ServerError &e) {
        return {e.errorDescription(), std::nullopt};
    } catch (const std::exception &e) {
        // Our own errors carry their Russian message in what().
        return {QString::fromUtf8(e.what()), std::nullopt};
    } catch (...) {
        // Anything that is not caught above gets this fixed localized message.
        return {localized(u"Распознавание прервалось."), std::nullopt};
    }
}

} // namespace quorvel
