#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

// Where the badge's timers come from: Qt's timers in the application, a manual clock in tests.
// Everything runs on the main thread.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    // Calls `work` once after `delay`; nothing when `context` is gone by then.
    virtual void runAfter(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) = 0;
    // Calls `tick` every `interval` until the returned handle is destroyed.
    virtual std::unique_ptr<QObject> repeat(std::chrono::milliseconds interval, std::function<void()> tick) = 0;

    // Qt's precise timers on the calling thread's event loop.
    static std::shared_ptr<TimerSource> qt();
};

} // namespace quorvel
