#pragma once

#include "base/async/LinkedStopSource.h"
#include "base/async/Race.h"
#include "base/async/Sleep.h"

#include <chrono>
#include <memory>
#include <optional>

namespace quorvel {

namespace detail {

struct TimeLimit {
    std::chrono::milliseconds limit;
    QCoro::Task<void> operator()(std::stop_token stop) const { return sleepFor(limit, std::move(stop)); }
};

template <typename T> struct AwaitResult {
    SharedResult<T> result;
    QCoro::Task<T> operator()(std::stop_token stop) const { return result.wait(std::move(stop)); }
};

template <typename T> using TimeoutResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

// Runs the work to its end whether anyone still waits for it or not. The frame owns the work and
// the link of its stop, so work left behind by a time-out ends safely on its own.
template <typename Work, typename T>
QCoro::Task<void> settleInBackground(Work work, std::shared_ptr<LinkedStopSource> stop, SharedResult<T> out)
{
    co_await settle(std::move(work), stop->token(), out);
}

} // namespace detail

// Runs `work` (a callable returning QCoro::Task<T>, taking a std::stop_token or nothing, or a running
// QCoro::Task<T>) for at most `limit`. Gives its value, or nullopt when the time ran out first (for
// void work: true when it ended in time, false otherwise); its error, Cancelled included, is
// rethrown. A stop of `stop` ends the wait with Cancelled.
//
// It returns at the limit also when the work does not honour a stop token (a Qt or QCoro
// awaitable): the work is then asked to stop and left to end in the background, so whatever it uses
// must outlive it. A value the work produced counts even if the limit or the stop came in the same
// turn; a channel receive that was stopped leaves its value in the channel, so
//     auto chunk = co_await withTimeout(receiver.next(stop), limit, stop);
// never loses one.
template <typename Work>
auto withTimeout(Work work, std::chrono::milliseconds limit, std::stop_token stop = {})
    -> QCoro::Task<detail::TimeoutResult<detail::WorkValue<Work>>>
{
    using T = detail::WorkValue<Work>;
    SharedResult<T> out;
    auto stopWork = std::make_shared<LinkedStopSource>(stop);
    detail::settleInBackground(std::move(work), stopWork, out);
    if (!out.isSettled()) {
        try {
            auto racing = race(detail::AwaitResult<T>{out}, detail::TimeLimit{limit}, stop);
            co_await racing;
        } catch (...) {
            // The outcome is read from `out` below; the race's own Cancelled means `stop` fired.
        }
    }
    if (!out.isSettled()) {
        stopWork->requestStop();
        throwIfCancelled(stop);
        if constexpr (std::is_void_v<T>)
            co_return false;
        else
            co_return std::nullopt;
    }
    if constexpr (std::is_void_v<T>) {
        co_await out.wait();
        co_return true;
    } else {
        T value = co_await out.wait();
        co_return std::optional<T>(std::move(value));
    }
}

} // namespace quorvel
