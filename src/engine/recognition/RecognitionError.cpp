/*
 * Builds the recognition failures and turns them into text: a message for the user (localized, or
 * the server's message for its code) and a short case name with its payload for the trace log. The
 * named constructors fill status only for unavailable and code only for server. what() returns the
 * debug text, built once in the constructor.
 */
#include "engine/recognition/RecognitionError.h"

#include "base/Localization.h"
#include "core/api/ServerError.h"

namespace quorvel {

// m_what is built from debugDescription, which reads m_kind, m_status and m_code; these are
// declared before m_what, so they are already set when it runs.
RecognitionError::RecognitionError(Kind kind, int status, QString code)
    : m_kind(kind), m_status(status), m_code(std::move(code)), m_what(debugDescription().toUtf8())
{
}

RecognitionError RecognitionError::unavailable(int status)
{
    // The HTTP status from the refused upgrade, for example 503, is shown in the user's message.
    return RecognitionError(Kind::unavailable, status, {});
}

RecognitionError RecognitionError::server(QString code)
{
    return RecognitionError(Kind::server, 0, std::move(code));
}

RecognitionError RecognitionError::cannotConnect()
{
    return RecognitionError(Kind::cannotConnect, 0, {});
}

RecognitionError RecognitionError::connectionLost()
{
    return RecognitionError(Kind::connectionLost, 0, {});
}

RecognitionError RecognitionError::finishTimedOut()
{
    return RecognitionError(Kind::finishTimedOut, 0, {});
}

QString RecognitionError::errorDescription() const
{
    // Each case returns inside the switch except finishTimedOut, which breaks to the return after
    // it; that return also keeps every path of the function returning a value.
    switch (m_kind) {
    case Kind::unavailable:
        return localized(u"Сервер Quorvel временно недоступен (ошибка %lld) — попробуйте через минуту.",
                         qint64(m_status));
    case Kind::server:
        // The user's text for a server error comes from the server's code, not from this file.
        return ServerError::message(m_code);
    case Kind::cannotConnect:
        return localized(u"Не удалось подключиться к серверу Quorvel — проверьте интернет.");
    case Kind::connectionLost:
        return localized(u"Связь с сервером Quorvel прервалась — проверьте интернет.");
    case Kind::finishTimedOut:
        break;
    }
    return localized(u"Распознавание не прислало окончание — текст может быть неполным.");
}

QString RecognitionError::debugDescription() const
{
    switch (m_kind) {
    case Kind::unavailable:
        // For example unavailable with status 503 gives "unavailable(status: 503)".
        return QStringLiteral("unavailable(status: %1)").arg(m_status);
    case Kind::server:
        return QStringLiteral("server(code: %1)").arg(m_code);
    case Kind::cannotConnect:
        return QStringLiteral("cannotConnect");
    case Kind::connectionLost:
        return QStringLiteral("connectionLost");
    case Kind::finishTimedOut:
        break;
    }
    // Reached only by finishTimedOut, which breaks out of the switch.
    return QStringLiteral("finishTimedOut");
}

} // namespace quorvel
