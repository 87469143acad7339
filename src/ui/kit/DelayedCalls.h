#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <vector>

namespace quorvel::ui {

// Work queued to run once on the main thread after a delay (the instruction field's focus request, the
// clear of a flash). Views take one of these so that tests drive the time by hand.
class DelayedCalls {
public:
    virtual ~DelayedCalls() = default;
    // Runs `call` once after `delay`, unless `context` is gone by then.
    virtual void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> call) = 0;

    // Real timers on the event loop.
    static DelayedCalls &system();
};

class TimerDelayedCalls final : public DelayedCalls {
public:
    void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> call) override;
};

// Time that moves only when told to: `advance` runs every call that has come due, earliest first (in
// the order they were queued when due together), including calls queued by those calls.
class ManualDelayedCalls final : public DelayedCalls {
public:
    void after(std::chrono::milliseconds delay, QObject *context, std::function<void()> call) override;
    void advance(std::chrono::milliseconds by);
    std::size_t pending() const { return m_calls.size(); }

private:
    struct Call {
        std::chrono::milliseconds due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> call;
    };

    std::chrono::milliseconds m_now{0};
    quint64 m_order = 0;
    std::vector<Call> m_calls;
};

} // namespace quorvel::ui
