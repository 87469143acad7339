/*
 * Turns a storage failure into display text, preferring the store's own message over the numeric
 * status.
 */
#include "core/account/KeychainError.h"

#include "base/Localization.h"

namespace quorvel {

QString KeychainError::errorDescription() const
{
    // A message of only white space counts as none.
    const QString message = m_storeMessage.trimmed();
    if (!message.isEmpty())
        return message;
    return localized(u"код %lld", qint64(m_status));
}

} // namespace quorvel
