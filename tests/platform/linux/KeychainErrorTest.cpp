/*
 * Checks that KeychainError picks a Russian sentence by status and, when the store gave a message,
 * appends it in parentheses with surrounding whitespace trimmed, as the accessDenied case shows. A
 * status with no sentence of its own reads as "код" and its number, or as the store's message
 * alone when there is one. what() must give the same text as UTF-8.
 */
#include "platform/KeychainError.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(KeychainError, SaysInRussianWhatWentWrongThenWhatTheStoreSaid)
{
    const struct {
        qint32 status;
        QString storeMessage;
        QString description;
    } cases[] = {
        {KeychainError::couldNotDelete, {}, "Не удалось удалить токен из хранилища паролей."},
        {KeychainError::accessDeniedByUser, "Prompt dismissed",
         "Доступ к хранилищу паролей отклонён. (Prompt dismissed)"},
        {KeychainError::accessDenied, " The collection is locked\n",
         "Нет доступа к хранилищу паролей: оно заблокировано или доступ запрещён. (The collection is locked)"},
        {KeychainError::noBackendAvailable,
         {},
         "Хранилище паролей недоступно: не запущена служба Secret Service (GNOME Keyring, KWallet)."},
        {KeychainError::notImplemented, {}, "Хранилище паролей не поддерживает эту операцию."},
        {KeychainError::otherError, "Unknown error", "Ошибка хранилища паролей. (Unknown error)"},
        {-25300, {}, "код -25300"},
        {77, "Something the store said", "Something the store said"},
    };
    for (const auto &c : cases) {
        const KeychainError error(c.status, c.storeMessage);
        EXPECT_EQ(error.errorDescription(), c.description) << c.status;
        EXPECT_STREQ(error.what(), c.description.toUtf8().constData()) << c.status;
        // Calling what() through a base-class reference checks that it is a virtual override and
        // not a hidden overload.
        const std::exception &general = error;
        EXPECT_STREQ(general.what(), error.what()) << "a log line of any std::exception names the failure";
    }
}
