/*
 * Checks the user's message for each RecognitionError case, and that equality compares both the
 * case and its payload, such as the status number or the server's code. An unknown server code is
 * shown inside a general server-error message.
 */
#include "engine/recognition/RecognitionError.h"

#include <QList>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(RecognitionErrorTest, ShowsTheUsersMessageOfEachCase)
{
    const QList<std::pair<RecognitionError, QString>> cases = {
        {RecognitionError::unavailable(503),
         QStringLiteral("Сервер Quorvel временно недоступен (ошибка 503) — попробуйте через минуту.")},
        {RecognitionError::server(QStringLiteral("busy")), QStringLiteral("На этом аккаунте уже идёт диктовка.")},
        {RecognitionError::server(QStringLiteral("teapot")), QStringLiteral("Ошибка сервера Quorvel: teapot.")},
        {RecognitionError::cannotConnect(),
         QStringLiteral("Не удалось подключиться к серверу Quorvel — проверьте интернет.")},
        {RecognitionError::connectionLost(),
         QStringLiteral("Связь с сервером Quorvel прервалась — проверьте интернет.")},
        {RecognitionError::finishTimedOut(),
         QStringLiteral("Распознавание не прислало окончание — текст может быть неполным.")},
    };
    // debugDescription names the case when a message does not match.
    for (const auto &[error, message] : cases)
        EXPECT_EQ(error.errorDescription(), message) << error.debugDescription().toStdString();
}

TEST(RecognitionErrorTest, IsEqualByCaseAndPayload)
{
    EXPECT_EQ(RecognitionError::unavailable(401), RecognitionError::unavailable(401));
    EXPECT_NE(RecognitionError::unavailable(401), RecognitionError::unavailable(403));
    EXPECT_NE(RecognitionError::server(QStringLiteral("busy")), RecognitionError::server(QStringLiteral("idle")));
    EXPECT_NE(RecognitionError::cannotConnect(), RecognitionError::connectionLost());
}

} // namespace
} // namespace quorvel
