#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <stop_token>

namespace quorvel {

// Waits `duration` on the monotonic clock (a precise QTimer), on the calling thread's event loop.
// A stop request ends it early with Cancelled and stops its timer. Zero waits one turn.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token stop = {});

} // namespace quorvel
