#include "core/api/ServerError.h"

#include "base/Localization.h"

namespace quorvel {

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
        {u"device_revoked", u"В аккаунт вошли на другом Mac — войдите снова, чтобы диктовать здесь."},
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
    return localized(u"Ошибка сервера Quorvel: %@.", serverCode);
}

} // namespace quorvel
