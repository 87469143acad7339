#pragma once

#include "base/async/SharedResult.h"
#include "platform/KeychainError.h"
#include "platform/TokenStorage.h"

#include <QStringList>

#include <deque>
#include <optional>

namespace quorvel::test {

// A token storage in memory that tests can slow down and break. It does not order its operations
// itself: with `hold` on, every operation waits until the test releases it, in any order it likes.
class FakeTokenStorage final : public TokenStorage {
public:
    std::optional<QString> stored;
    // "read", "write <token>" and "erase", in the order the operations started.
    QStringList log;
    std::optional<KeychainError> readFailure;
    std::optional<KeychainError> writeFailure;
    bool hold = false;
    // The most operations that ever ran at the same time.
    int mostRunning = 0;

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString token) override;

    int heldCount() const { return int(m_held.size()); }
    void releaseOldest();
    void releaseNewest();

private:
    QCoro::Task<void> begin(const QString &entry);
    void end() { --m_running; }
    void release(std::deque<SharedResult<>>::iterator held);

    int m_running = 0;
    std::deque<SharedResult<>> m_held;
};

} // namespace quorvel::test
