#pragma once

#include "base/Clock.h"
#include "base/async/SharedResult.h"
#include "support/EventLoop.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <stop_token>
#include <vector>

namespace quorvel::test {

// Sleeps on a manual clock: a sleep ends when the test advances the clock past its end. `advance`
// wakes the sleepers in time order and runs the event loop after each, so the code that a sleep
// resumes has done its work (and started its next sleeps) before the clock moves on.
class ManualSleeper {
public:
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    Sleep sleep()
    {
        return [this](std::chrono::milliseconds duration, std::stop_token stop) {
            return wait(duration, std::move(stop));
        };
    }

    void advance(std::chrono::milliseconds by)
    {
        const auto target = clock.monotonic() + by;
        drainEvents();
        while (true) {
            auto next = std::min_element(m_sleeps.begin(), m_sleeps.end(),
                                         [](const Sleeper &a, const Sleeper &b) { return a.end < b.end; });
            if (next == m_sleeps.end() || next->end > target)
                break;
            clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(next->end - clock.monotonic()));
            SharedResult<void> done = next->done;
            m_sleeps.erase(next);
            done.set();
            drainEvents();
        }
        clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(target - clock.monotonic()));
        drainEvents();
    }

    // Milliseconds since the start.
    qint64 elapsedMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.monotonic().time_since_epoch()).count();
    }

    ManualClock clock;

private:
    struct Sleeper {
        std::chrono::steady_clock::time_point end;
        SharedResult<void> done;
    };

    QCoro::Task<void> wait(std::chrono::milliseconds duration, std::stop_token stop)
    {
        SharedResult<void> done;
        m_sleeps.push_back({clock.monotonic() + duration, done});
        co_await done.wait(std::move(stop));
    }

    std::vector<Sleeper> m_sleeps;
};

} // namespace quorvel::test
