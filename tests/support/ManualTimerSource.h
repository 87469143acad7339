#pragma once

#include "engine/badge/TimerSource.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace quorvel::test {

// Timers on a clock that moves only when the test says so. `advance` runs every timer that falls
// due on the way, in time order (timers due together in the order they were made), so a test can
// ask what the badge looks like at any moment without waiting for it.
class ManualTimerSource final : public TimerSource {
public:
    using Milliseconds = std::chrono::milliseconds;

    void runAfter(Milliseconds delay, QObject *context, std::function<void()> work) override
    {
        m_timers.push_back(
            {m_now + delay, Milliseconds{0}, m_nextOrder++, QPointer<QObject>(context), std::move(work), true});
    }

    std::unique_ptr<QObject> repeat(Milliseconds interval, std::function<void()> tick) override
    {
        auto handle = std::make_unique<QObject>();
        m_timers.push_back(
            {m_now + interval, interval, m_nextOrder++, QPointer<QObject>(handle.get()), std::move(tick), true});
        return handle;
    }

    void advance(Milliseconds by)
    {
        const Milliseconds target = m_now + by;
        while (Timer *next = nextDue(target)) {
            m_now = next->due;
            std::function<void()> work = next->work;
            if (next->interval.count() > 0) {
                next->due += next->interval;
                next->order = m_nextOrder++;
            } else {
                next->live = false;
            }
            work();
            std::erase_if(m_timers, [](const Timer &timer) { return !timer.live || !timer.context; });
        }
        m_now = target;
    }

    Milliseconds now() const { return m_now; }
    // Timers still to fire, repeating ones included.
    int pending() const
    {
        return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(),
                                              [](const Timer &timer) { return timer.live && timer.context; }));
    }

private:
    struct Timer {
        Milliseconds due;
        Milliseconds interval; // zero for a single shot
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> work;
        bool live;
    };

    Timer *nextDue(Milliseconds target)
    {
        Timer *best = nullptr;
        for (Timer &timer : m_timers) {
            if (!timer.live || !timer.context || timer.due > target)
                continue;
            if (!best || timer.due < best->due || (timer.due == best->due && timer.order < best->order))
                best = &timer;
        }
        return best;
    }

    Milliseconds m_now{0};
    quint64 m_nextOrder = 0;
    std::vector<Timer> m_timers;
};

} // namespace quorvel::test
