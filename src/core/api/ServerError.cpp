#include "core/api/ServerError.h"

#include "base/Localization.h"

namespace quorvel {

namespace {

// Characters that would break or disguise the message: C0 and C1 controls, line and paragraph
// separators, and the marks and overrides that reorder bidirectional text.
bool isControl(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// An unknown code as received, made fit to show: controls taken out, cut (never inside a surrogate
// pair) with an ellipsis when too long.
QString displayableCode(const QString &code)
{
    QString shown;
    shown.reserve(qMin(code.size(), ServerError::unknownCodeLimit + 2));
    for (qsizetype at = 0; at < code.size(); ++at) {
        const bool pair = at + 1 < code.size() && code[at].isHighSurrogate() && code[at + 1].isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const char32_t scalar = pair ? QChar::surrogateToUcs4(code[at], code[at + 1]) : code[at].unicode();
        if (!isControl(scalar)) {
            if (shown.size() + width > ServerError::unknownCodeLimit)
                return shown + QStringLiteral("…");
            shown += QStringView(code).sliced(at, width);
        }
        at += width - 1;
    }
    return shown;
}

} // namespace

ServerError::ServerError(Kind kind, QString code, int status)
    : m_kind(kind), m_code(std::move(code)), m_status(status), m_what(errorDescription().toStdString())
{
}

bool ServerError::isSessionRevoked() const
{
    return isCode(u"unauthorized") || isCode(u"device_revoked");
}

QString ServerError::errorDescription() const
{
    switch (m_kind) {
    case Kind::code:
        return message(m_code);
    case Kind::unexpected:
        return localized(u"Сервер Quorvel ответил ошибкой %lld.", qint64(m_status));
    case Kind::network:
        break;
    }
    return localized(u"Нет связи с сервером Quorvel — проверьте интернет.");
}

QString ServerError::message(const QString &serverCode)
{
    struct Entry {
        QStringView code;
        QStringView message;
    };
    // The server code "network" speaks of the processing service behind the backend; the client's own
    // lack of connection is Kind::network, with its own message.
    static constexpr Entry table[] = {
        {u"invalid_credentials", u"Неверная почта или пароль."},
        {u"email_not_verified", u"Подтвердите почту — ссылка пришла в письме при регистрации."},
        {u"rate_limited", u"Слишком много попыток — подождите несколько минут."},
        {u"unauthorized", u"Войдите в аккаунт Quorvel в настройках."},
        {u"device_revoked", u"В аккаунт вошли на другом компьютере — войдите снова, чтобы диктовать здесь."},
        {u"update_required", u"Обновите Quorvel, чтобы продолжить."},
        {u"busy", u"На этом аккаунте уже идёт диктовка."},
        {u"too_long", u"Одна диктовка — не дольше 30 минут."},
        {u"idle", u"Диктовка остановлена: 2 минуты тишины."},
        {u"upstream_unavailable", u"Распознавание временно недоступно — попробуйте через минуту."},
        {u"too_long_text", u"Текст слишком длинный для обработки."},
        {u"bad_instruction", u"У режима пустая или слишком длинная инструкция."},
        {u"network", u"Нет связи с сервисом обработки — попробуйте ещё раз."},
        {u"timeout", u"Обработка не успела — попробуйте ещё раз."},
        {u"truncated", u"Ответ модели обрезан — текст слишком длинный."},
        {u"empty", u"Модель вернула пустой ответ."},
        {u"service", u"Обработка сейчас не удалась — попробуйте ещё раз."},
        {u"unknown_mode", u"Обработка сейчас не удалась — попробуйте ещё раз."},
    };
    for (const Entry &entry : table) {
        if (entry.code == serverCode)
            return localized(entry.message);
    }
    return localized(u"Ошибка сервера Quorvel: %@.", displayableCode(serverCode));
}

} // namespace quorvel
