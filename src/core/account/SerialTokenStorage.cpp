/*
 * Passes reads and writes to the wrapped storage through one queue, so they run one at a time in
 * call order.
 */
#include "core/account/SerialTokenStorage.h"

namespace quorvel {

SerialTokenStorage::SerialTokenStorage(std::shared_ptr<TokenStorage> storage) : m_storage(std::move(storage)) {}

QCoro::Task<std::optional<QString>> SerialTokenStorage::read()
{
    return m_queue.run([storage = m_storage] { return storage->read(); });
}

QCoro::Task<void> SerialTokenStorage::write(QString token)
{
    // The lambda owns its copy of the shared pointer and the token until the queued write runs.
    return m_queue.run([storage = m_storage, token = std::move(token)] { return storage->write(token); });
}

} // namespace quorvel
