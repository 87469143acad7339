#include "base/async/Sleep.h"

#include "base/async/SharedResult.h"

#include <QTimer>

#include <limits>

namespace quorvel {

namespace {

// At most what QTimer takes: an int of milliseconds.
QCoro::Task<void> sleepStep(std::chrono::milliseconds duration, std::stop_token stop)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    SharedResult<void> elapsed;
    QObject::connect(&timer, &QTimer::timeout, &timer, [elapsed]() mutable { elapsed.set(); });
    timer.start(std::max(duration, std::chrono::milliseconds::zero()));
    // The hook runs only while this frame is suspended in the wait, so the timer is alive.
    QCoro::Task<void> waiting = elapsed.wait(std::move(stop), [&timer] { timer.stop(); });
    co_await waiting;
}

} // namespace

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token stop)
{
    // QTimer would cut a longer duration to its int; sleep those in steps.
    constexpr std::chrono::milliseconds maxStep(std::numeric_limits<int>::max());
    while (duration > maxStep) {
        QCoro::Task<void> step = sleepStep(maxStep, stop);
        co_await step;
        duration -= maxStep;
    }
    QCoro::Task<void> last = sleepStep(duration, stop);
    co_await last;
}

} // namespace quorvel
