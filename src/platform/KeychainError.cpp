/*
 * Builds the message of a password store error from the store's status code and the store's own
 * text. The constructor makes the description once and keeps its UTF-8 bytes for what().
 */
#include "platform/KeychainError.h"

#include "base/Localization.h"

namespace quorvel {

namespace {

// Returns empty for a status that has no message here; errorDescription then falls back to the
// store's text or to the number.
QString messageOf(qint32 status)
{
    switch (status) {
    case KeychainError::couldNotDelete:
        return localized(u"Не удалось удалить токен из хранилища паролей.");
    case KeychainError::accessDeniedByUser:
        return localized(u"Доступ к хранилищу паролей отклонён.");
    case KeychainError::accessDenied:
        return localized(u"Нет доступа к хранилищу паролей: оно заблокировано или доступ запрещён.");
    case KeychainError::noBackendAvailable:
        return localized(u"Хранилище паролей недоступно: не запущена служба Secret Service (GNOME Keyring, KWallet).");
    case KeychainError::notImplemented:
        return localized(u"Хранилище паролей не поддерживает эту операцию.");
    case KeychainError::otherError:
        return localized(u"Ошибка хранилища паролей.");
    default:
        return {};
    }
}

} // namespace

KeychainError::KeychainError(qint32 status, QString storeMessage)
    : m_status(status), m_storeMessage(std::move(storeMessage)), m_what(errorDescription().toUtf8())
{
}

QString KeychainError::errorDescription() const
{
    // The store's text is trimmed, so text made only of whitespace counts as empty.
    const QString ours = messageOf(m_status);
    const QString store = m_storeMessage.trimmed();
    if (ours.isEmpty())
        return store.isEmpty() ? localized(u"код %lld", qint64(m_status)) : store;
    // For a known status with store text "timeout" the result is the known message plus "
    // (timeout)". For an unknown status the result is the store text alone, or, when that is
    // blank, a localized message that gives the number.
    return store.isEmpty() ? ours : ours + QStringLiteral(" (") + store + u')';
}

} // namespace quorvel
