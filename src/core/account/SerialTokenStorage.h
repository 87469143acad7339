#pragma once

#include "base/async/SerialQueue.h"
#include "platform/TokenStorage.h"

#include <memory>

namespace quorvel {

// Runs the operations of another storage one at a time, strictly in the order they were called: the
// order is fixed inside the call itself, before the caller suspends. So an erase from a sign-out can
// never overtake, or be overtaken by, the write of a later login. An operation that fails does not
// hold up the ones behind it.
class SerialTokenStorage final : public TokenStorage {
public:
    explicit SerialTokenStorage(std::shared_ptr<TokenStorage> storage);

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString token) override;

private:
    std::shared_ptr<TokenStorage> m_storage;
    SerialQueue m_queue;
};

} // namespace quorvel
