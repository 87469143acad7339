/*
 * Implements the in-memory token storage. read and write each log their entry and count themselves
 * as running through begin. Then they either go on at once or, with hold on, park on a gate in
 * m_held until a release call sets it. A scope guard ends each operation even when a configured
 * failure is thrown, so m_running drops on every path.
 */
#include "FakeTokenStorage.h"

#include <QScopeGuard>

namespace quorvel::test {

QCoro::Task<void> FakeTokenStorage::begin(const QString &entry)
{
    log.append(entry);
    // mostRunning keeps the highest overlap seen; tests compare it with 1 to show that operations
    // never overlapped.
    mostRunning = std::max(mostRunning, ++m_running);
    if (!hold)
        co_return;
    SharedResult<> gate;
    m_held.push_back(gate);
    QCoro::Task<void> waiting = gate.wait();
    co_await waiting;
}

QCoro::Task<std::optional<QString>> FakeTokenStorage::read()
{
    const QString entry = QStringLiteral("read");
    QCoro::Task<void> beginning = begin(entry);
    co_await beginning;
    const auto ended = qScopeGuard([this] { end(); });
    if (readFailure)
        throw *readFailure;
    const std::optional<QString> token = stored; // co_return would move from the field itself
    co_return token;
}

QCoro::Task<void> FakeTokenStorage::write(QString token)
{
    // An empty token means erase, so it is logged as "erase" and stored as no token.
    const QString entry = token.isEmpty() ? QStringLiteral("erase") : QStringLiteral("write ") + token;
    QCoro::Task<void> beginning = begin(entry);
    co_await beginning;
    const auto ended = qScopeGuard([this] { end(); });
    if (writeFailure)
        throw *writeFailure;
    stored = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
}

void FakeTokenStorage::release(std::deque<SharedResult<>>::iterator held)
{
    // The gate leaves m_held before it is set, so heldCount no longer counts it once the waiting
    // operation resumes.
    SharedResult<> gate = *held;
    m_held.erase(held);
    gate.set();
}

void FakeTokenStorage::releaseOldest()
{
    // Releasing with nothing held does nothing.
    if (!m_held.empty())
        release(m_held.begin());
}

void FakeTokenStorage::releaseNewest()
{
    if (!m_held.empty())
        release(std::prev(m_held.end()));
}

} // namespace quorvel::test
