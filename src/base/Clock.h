#pragma once

#include "base/Timestamp.h"

#include <QDateTime>

#include <chrono>

namespace quorvel {

// Where the application reads the time; tests substitute a manual clock.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time, for the dates that records carry.
    virtual QDateTime now() const = 0;
    // Monotonic time, for measuring durations.
    virtual std::chrono::steady_clock::time_point monotonic() const = 0;

    Timestamp timestamp() const { return Timestamp::fromDateTime(now()); }

    // The process-wide system clock.
    static const Clock &system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::steady_clock::time_point monotonic() const override { return std::chrono::steady_clock::now(); }
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    std::chrono::steady_clock::time_point monotonic() const override { return m_monotonic; }

    void set(const QDateTime &now) { m_now = now; }
    void advance(std::chrono::milliseconds by)
    {
        m_now = m_now.addMSecs(by.count());
        m_monotonic += by;
    }

private:
    QDateTime m_now;
    std::chrono::steady_clock::time_point m_monotonic{};
};

inline const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

} // namespace quorvel
