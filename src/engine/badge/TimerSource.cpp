/*
 * Backs TimerSource::qt() with QTimer. One-shot work goes through QTimer::singleShot, tied to a
 * context object. Repeating ticks come from a heap QTimer whose ownership passes to the caller.
 */
#include "engine/badge/TimerSource.h"

#include <QTimer>

namespace quorvel {

namespace {

class QtTimerSource final : public TimerSource {
public:
    void runAfter(std::chrono::milliseconds delay, QObject *context, std::function<void()> work) override
    {
        QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(work));
    }

    std::unique_ptr<QObject> repeat(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        auto timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(interval);
        // The timer is also the connection's context, so the ticks stop once the returned handle
        // is destroyed.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(tick));
        timer->start();
        return timer;
    }
};

} // namespace

std::shared_ptr<TimerSource> TimerSource::qt()
{
    // A function-local static, so every call shares one source.
    static const auto source = std::make_shared<QtTimerSource>();
    return source;
}

} // namespace quorvel
