#include "base/async/Sleep.h"

#include "base/async/SharedResult.h"

#include <QTimer>

namespace quorvel {

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token stop)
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

} // namespace quorvel
