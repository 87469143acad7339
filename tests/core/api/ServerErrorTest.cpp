/*
 * Checks ServerError's user-facing Russian messages for each server code and for its client-side
 * cases, how unknown codes are cleaned and shortened for display, its behaviour as a
 * std::exception, equality, and which errors end the session. The last test covers Remedy, which
 * maps a few codes to an action and its button title. Each test is table-driven and prints the
 * row's code or name on failure.
 */
#include "core/api/ServerError.h"
#include "base/async/Cancelled.h"
#include "core/api/Remedy.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The code is a UTF-8 C string. The message is a UTF-16 literal, so the Cyrillic text reaches
// QString through fromUtf16 without depending on the source encoding.
struct CodeMessage {
    const char *code;
    const char16_t *message;
};

// The static message(code) and the errorDescription of code(code) are both checked, so the two
// ways of getting the text cannot diverge. Unknown codes, including the empty one, get the generic
// prefix followed by the code and a period; unknown_mode shares the service message.
TEST(ServerErrorTest, EveryServerCodeHasItsMessage)
{
    const CodeMessage table[] = {
        {"invalid_credentials", u"Неверная почта или пароль."},
        {"email_not_verified", u"Подтвердите почту — ссылка пришла в письме при регистрации."},
        {"rate_limited", u"Слишком много попыток — подождите несколько минут."},
        {"unauthorized", u"Войдите в аккаунт Quorvel в настройках."},
        {"device_revoked", u"В аккаунт вошли на другом компьютере — войдите снова, чтобы диктовать здесь."},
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
    // Unexpected HTTP statuses are shown by number, including 0.
    EXPECT_EQ(ServerError::unexpected(500).errorDescription(), QStringLiteral("Сервер Quorvel ответил ошибкой 500."));
    EXPECT_EQ(ServerError::unexpected(0).errorDescription(), QStringLiteral("Сервер Quorvel ответил ошибкой 0."));
    // The client's own lack of connection differs from the server code "network".
    EXPECT_EQ(ServerError::network().errorDescription(),
              QStringLiteral("Нет связи с сервером Quorvel — проверьте интернет."));
    // network() and code("network") differ both in text and in equality: one is the client's own
    // lost connection, the other a code the server sent.
    EXPECT_NE(ServerError::network(), ServerError::code(QStringLiteral("network")));
}

TEST(ServerErrorTest, AnUnknownCodeIsShownWithoutControlCharactersAndCut)
{
    // Rows show the display rules. In the first row, CR, LF, ESC, DEL, NEL and tab are dropped
    // while the printable "[31m" stays. The limit is 64 UTF-16 units, counted after controls are
    // removed, and a cut adds "…". Sixty-three x plus one surrogate pair makes 65 units, so the
    // whole pair is dropped rather than split. Thirty-two pairs make exactly 64 units and fit.
    const QString sixtyFour = QString(64, u'x');
    const QString clef = QStringLiteral("𝄞");
    const struct {
        const char *name;
        QString code;
        QString shown;
    } cases[] = {
        {"C0 controls, DEL and C1 controls", QStringLiteral("bad\r\n\x1b[31mcode\x7f\u0085\t"),
         QStringLiteral("bad[31mcode")},
        {"line separators and bidirectional overrides", QStringLiteral("a\u2028b\u2029c\u202Ed\u2066e\u200Ff"),
         QStringLiteral("abcdef")},
        {"only controls", QStringLiteral("\n\n"), QString()},
        {"exactly at the limit", sixtyFour, sixtyFour},
        {"one beyond the limit", sixtyFour + u'y', sixtyFour + QStringLiteral("…")},
        {"a long code", QString(100000, u'z'), QString(64, u'z') + QStringLiteral("…")},
        {"controls do not count", QStringLiteral("\n").repeated(10) + sixtyFour, sixtyFour},
        {"a surrogate pair across the limit", QString(63, u'x') + clef, QString(63, u'x') + QStringLiteral("…")},
        {"surrogate pairs within the limit", clef.repeated(32), clef.repeated(32)},
        {"text in other scripts", QStringLiteral("ошибка_сервиса"), QStringLiteral("ошибка_сервиса")},
    };
    for (const auto &c : cases) {
        // The cleaned code is wrapped in the same prefix and final period used for unknown codes
        // in the first test.
        const QString expected = QStringLiteral("Ошибка сервера Quorvel: ") + c.shown + u'.';
        EXPECT_EQ(ServerError::message(c.code), expected) << c.name;
        // The code itself stays as received, for comparisons.
        EXPECT_EQ(ServerError::code(c.code).serverCode(), c.code) << c.name;
    }
}

// Each kind of error, thrown through an exception_ptr, must read the same through describeError
// and through std::exception::what() as through errorDescription. This includes a code containing
// a newline.
TEST(ServerErrorTest, DescribesItselfAsAStandardException)
{
    const ServerError errors[] = {
        ServerError::code(QStringLiteral("device_revoked")),
        ServerError::code(QStringLiteral("quota\nexceeded")),
        ServerError::unexpected(502),
        ServerError::network(),
    };
    for (const ServerError &error : errors) {
        const std::exception_ptr thrown = std::make_exception_ptr(error);
        EXPECT_EQ(QString::fromUtf8(describeError(thrown)), error.errorDescription());
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), error.errorDescription());
        }
    }
}

// Equality looks at the payload as well as the case: the same case with a different code or status
// is unequal.
TEST(ServerErrorTest, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(ServerError::code(QStringLiteral("busy")), ServerError::code(QStringLiteral("busy")));
    EXPECT_NE(ServerError::code(QStringLiteral("busy")), ServerError::code(QStringLiteral("idle")));
    EXPECT_NE(ServerError::unexpected(500), ServerError::unexpected(502));
    EXPECT_EQ(ServerError::network(), ServerError::network());
}

// Only two server codes end the session. unexpected(401) does not, so the decision rests on the
// server's code, not on the HTTP status.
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
    // forCode matches exact spellings only: "Update_required", the empty code and codes without an
    // action give std::nullopt.
    EXPECT_EQ(Remedy::forCode(u"update_required"), Remedy(Remedy::update));
    EXPECT_EQ(Remedy::forCode(u"email_not_verified"), Remedy(Remedy::openAccount));
    for (const char16_t *code : {u"device_revoked", u"unauthorized", u"busy", u"", u"Update_required"})
        EXPECT_EQ(Remedy::forCode(code), std::nullopt) << QString::fromUtf16(code).toStdString();

    EXPECT_EQ(Remedy(Remedy::update).title(), QStringLiteral("Обновить"));
    EXPECT_EQ(Remedy(Remedy::openAccount).title(), QStringLiteral("Открыть личный кабинет"));
}

} // namespace
} // namespace quorvel
