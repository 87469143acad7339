/*
 * Implements the delayed-call interface twice: a process-wide instance backed by Qt single-shot
 * timers, and a manual clock for tests that keeps the calls in a vector and runs them as advance
 * moves its time forward.
 */
#include "ui/kit/DelayedCalls.h"

#include <QTimer>

#include <algorithm>

namespace quorvel::ui {

DelayedCalls &DelayedCalls::system()
{
    static TimerDelayedCalls calls;
    return calls;
}

void TimerDelayedCalls::after(std::chrono::milliseconds delay, QObject *context, std::function<void()> call)
{
    // A single-shot timer with a context drops the call if the context is destroyed first.
    QTimer::singleShot(delay, context, std::move(call));
}

void ManualDelayedCalls::after(std::chrono::milliseconds delay, QObject *context, std::function<void()> call)
{
    // The ever-increasing order number breaks ties between calls that fall due at the same time.
    m_calls.push_back({m_now + delay, m_order++, context, std::move(call)});
}

void ManualDelayedCalls::advance(std::chrono::milliseconds by)
{
    const auto end = m_now + by;
    for (;;) {
        // Searching afresh on each round picks up calls queued by a call just run, if they fall
        // due before end.
        const auto next = std::min_element(m_calls.begin(), m_calls.end(), [](const Call &a, const Call &b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_calls.end() || next->due > end)
            break;
        Call due = std::move(*next);
        m_calls.erase(next);
        // The max keeps the clock from going back; a call queued with zero delay during advance
        // falls due at the current m_now.
        m_now = std::max(m_now, due.due);
        // The QPointer is null once its context is destroyed, so that call is removed without
        // being run.
        if (due.context)
            due.call();
    }
    m_now = end;
}

} // namespace quorvel::ui
