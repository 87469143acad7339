#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <functional>

namespace quorvel::test {

// Runs the event loop until the predicate holds or the time limit passes; answers the predicate.
// The limit only guards against a hang: a passing test never waits for it.
inline bool runUntil(const std::function<bool()> &predicate, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(limit);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs every event that is already queued, and those they queue, a few turns deep.
inline void drainEvents(int turns = 5)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace quorvel::test
