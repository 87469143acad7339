#include "core/api/Remedy.h"
#include "core/api/ServerError.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct CodeMessage {
    const char *code;
    const char16_t *message;
};

TEST(ServerErrorTest, EveryServerCodeHasItsMessage)
{
    const CodeMessage table[] = {
        {"invalid_credentials", u"Неверная почта или пароль."},
        {"email_not_verified", u"Подтвердите почту — ссылка пришла в письме при регистрации."},
        {"rate_limited", u"Слишком много попыток — подождите несколько минут."},
        {"unauthorized", u"Войдите в аккаунт Quorvel в настройках."},
        {"device_revoked", u"В аккаунт вошли на другом Mac — войдите снова, чтобы диктовать здесь."},
        {"update_required", u"Обновите Quorvel, чтобы продолжить."},
        {"busy", u"На этом аккаунте уже идёт диктовка."},
        {"too_long", u"Одна диктовка — не дольше 30 минут."},
        {"idle", u"Диктовка остановлена: 2 минуты тишины."},
        {"upstream_unavailable", u"Распознавание временно недоступно — попробуйте через минуту."},
        {"too_long_text", u"Текст слишком длинный для обработки."},
        {"bad_instruction", u"У режима пустая или слишком длинная инструкция."},
        {"network", u"Нет связи с сервисом обработки — попробуйте ещё раз."},
        {"timeout", u"Обработка не успела — попробуйте ещё раз."},
        {"truncated", u"Ответ модели обрезан — текст слишком длинный."},
        {"empty", u"Модель вернула пустой ответ."},
        {"service", u"Обработка сейчас не удалась — попробуйте ещё раз."},
        {"unknown_mode", u"Обработка сейчас не удалась — попробуйте ещё раз."},
        // Codes are compared exactly: other spellings are unknown codes, named as received.
        {"Busy", u"Ошибка сервера Quorvel: Busy."},
        {"quota_exceeded", u"Ошибка сервера Quorvel: quota_exceeded."},
        {"", u"Ошибка сервера Quorvel: ."},
    };
    for (const CodeMessage &row : table) {
        const QString code = QString::fromUtf8(row.code);
        EXPECT_EQ(ServerError::message(code), QString::fromUtf16(row.message)) << row.code;
        EXPECT_EQ(ServerError::code(code).errorDescription(), QString::fromUtf16(row.message)) << row.code;
    }
}

TEST(ServerErrorTest, DescriptionsOfTheClientSideCases)
{
    EXPECT_EQ(ServerError::unexpected(500).errorDescription(), QStringLiteral("Сервер Quorvel ответил ошибкой 500."));
    EXPECT_EQ(ServerError::unexpected(0).errorDescription(), QStringLiteral("Сервер Quorvel ответил ошибкой 0."));
    // The client's own lack of connection differs from the server code "network".
    EXPECT_EQ(ServerError::network().errorDescription(),
              QStringLiteral("Нет связи с сервером Quorvel — проверьте интернет."));
    EXPECT_NE(ServerError::network(), ServerError::code(QStringLiteral("network")));
}

TEST(ServerErrorTest, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(ServerError::code(QStringLiteral("busy")), ServerError::code(QStringLiteral("busy")));
    EXPECT_NE(ServerError::code(QStringLiteral("busy")), ServerError::code(QStringLiteral("idle")));
    EXPECT_NE(ServerError::unexpected(500), ServerError::unexpected(502));
    EXPECT_EQ(ServerError::network(), ServerError::network());
}

TEST(ServerErrorTest, OnlyUnauthorizedAndDeviceRevokedEndTheSession)
{
    const std::pair<ServerError, bool> table[] = {
        {ServerError::code(QStringLiteral("unauthorized")), true},
        {ServerError::code(QStringLiteral("device_revoked")), true},
        {ServerError::code(QStringLiteral("invalid_credentials")), false},
        {ServerError::code(QStringLiteral("update_required")), false},
        {ServerError::unexpected(401), false},
        {ServerError::network(), false},
    };
    for (const auto &[error, revoked] : table)
        EXPECT_EQ(error.isSessionRevoked(), revoked) << error.errorDescription().toStdString();
}

TEST(RemedyTest, CodesAndTitles)
{
    EXPECT_EQ(Remedy::forCode(u"update_required"), Remedy(Remedy::update));
    EXPECT_EQ(Remedy::forCode(u"email_not_verified"), Remedy(Remedy::openAccount));
    for (const char16_t *code : {u"device_revoked", u"unauthorized", u"busy", u"", u"Update_required"})
        EXPECT_EQ(Remedy::forCode(code), std::nullopt) << QString::fromUtf16(code).toStdString();

    EXPECT_EQ(Remedy(Remedy::update).title(), QStringLiteral("Обновить"));
    EXPECT_EQ(Remedy(Remedy::openAccount).title(), QStringLiteral("Открыть личный кабинет"));
}

} // namespace
} // namespace quorvel
