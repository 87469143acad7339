#pragma once

#include "base/async/Race.h"
#include "base/async/Sleep.h"

#include <chrono>
#include <optional>

namespace quorvel {

namespace detail {

struct TimeLimit {
    std::chrono::milliseconds limit;
    QCoro::Task<void> operator()(std::stop_token stop) const { return sleepFor(limit, std::move(stop)); }
};

template<typename T>
using TimeoutResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

} // namespace detail

// Runs `work` (a callable returning QCoro::Task<T>, taking a std::stop_token or nothing) for at most
// `limit`. Gives its value, or nullopt when the time ran out first (for void work: true when it
// ended in time, false otherwise); the work is then cancelled and awaited. Its error, Cancelled
// included, is rethrown.
template<typename Work>
auto withTimeout(Work work, std::chrono::milliseconds limit, std::stop_token stop = {})
    -> QCoro::Task<detail::TimeoutResult<detail::WorkValue<Work>>>
{
    using T = detail::WorkValue<Work>;
    auto racing = race(std::move(work), detail::TimeLimit{limit}, std::move(stop));
    auto outcome = co_await racing;
    if constexpr (std::is_void_v<T>) {
        co_return outcome.index() == 0;
    } else {
        if (outcome.index() == 1)
            co_return std::nullopt;
        co_return std::optional<T>(std::move(std::get<0>(outcome)));
    }
}

} // namespace quorvel
