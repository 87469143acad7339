#pragma once

#include "base/async/Cancelled.h"
#include "base/async/SharedResult.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>
#include <type_traits>

// How the kit starts "work": a callable that returns a QCoro::Task, taking a std::stop_token or
// nothing. Callers pass plain member calls or non-coroutine lambdas that return a task:
//     spawn([this](std::stop_token stop) { return run(stop); });
// A QCoro::Task itself is work too: one that is already running and that no stop reaches.
namespace quorvel::detail {

template <typename T> inline constexpr bool isTask = false;
template <typename T> inline constexpr bool isTask<QCoro::Task<T>> = true;

// Call once per piece of work: a task is handed over, not copied.
template <typename Work> auto invokeWork(Work &work, std::stop_token stop)
{
    if constexpr (isTask<Work>)
        return std::move(work);
    else if constexpr (std::is_invocable_v<Work &, std::stop_token>)
        return std::invoke(work, std::move(stop));
    else
        return std::invoke(work);
}

template <typename Task> struct TaskValue;
template <typename T> struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

// The T of the QCoro::Task<T> that a piece of work returns.
template <typename Work>
using WorkValue = typename TaskValue<decltype(invokeWork(std::declval<Work &>(), std::stop_token{}))>::type;

// Runs the work to its end and puts the outcome into `out`; never throws. A stop requested before
// the start skips the work. A synchronous throw of the callable counts as the work's error.
template <typename Work, typename T> QCoro::Task<void> settle(Work work, std::stop_token stop, SharedResult<T> out)
{
    try {
        throwIfCancelled(stop);
        QCoro::Task<T> task = invokeWork(work, stop);
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out.set();
        } else {
            T value = co_await task;
            out.set(std::move(value));
        }
    } catch (...) {
        out.fail(std::current_exception());
    }
}

} // namespace quorvel::detail
