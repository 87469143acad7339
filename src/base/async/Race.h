#pragma once

#include "base/async/LinkedStopSource.h"
#include "base/async/SharedResult.h"
#include "base/async/Work.h"

#include <QCoro/QCoroTask>

#include <stop_token>
#include <variant>

namespace quorvel {

// The outcome of race(first, second): index 0 when the first won, 1 when the second did; a void
// task's value is std::monostate.
template <typename A, typename B> using RaceResult = std::variant<detail::Stored<A>, detail::Stored<B>>;

namespace detail {

template <typename Work, typename T>
QCoro::Task<void> raceArm(Work work, std::stop_token stop, SharedResult<T> out, SharedResult<int> winner, int index,
                          std::stop_source other)
{
    co_await settle(std::move(work), std::move(stop), out);
    // The first to end stops the other right here, before anything else runs: a receive that a push
    // woke in this same turn then leaves its value queued instead of taking it for a lost cause.
    if (!winner.isSettled()) {
        winner.set(index);
        other.request_stop();
    }
}

template <std::size_t Index, typename Result, typename T> QCoro::Task<Result> raceValue(SharedResult<T> out)
{
    if constexpr (std::is_void_v<T>) {
        co_await out.wait();
        co_return Result(std::in_place_index<Index>);
    } else {
        T value = co_await out.wait();
        co_return Result(std::in_place_index<Index>, std::move(value));
    }
}

} // namespace detail

// Runs two pieces of work at once (each a callable returning a QCoro::Task, taking its own
// std::stop_token or nothing). The first to end decides the outcome: its value, or its error
// rethrown. The other is cancelled in the same turn and awaited before race() returns, so nothing of
// it runs on afterwards; its outcome, a late error included, is dropped. A channel receive that loses
// leaves its value in the channel. Work that takes no stop token is awaited to its end. A stop of `stop` cancels both,
// and the race ends with whatever the first of them ends with (Cancelled, for work that honours it).
template <typename First, typename Second>
auto race(First first, Second second, std::stop_token stop = {})
    -> QCoro::Task<RaceResult<detail::WorkValue<First>, detail::WorkValue<Second>>>
{
    using A = detail::WorkValue<First>;
    using B = detail::WorkValue<Second>;
    using Result = RaceResult<A, B>;

    LinkedStopSource stopFirst(stop);
    LinkedStopSource stopSecond(stop);
    SharedResult<A> firstOut;
    SharedResult<B> secondOut;
    SharedResult<int> winner;
    QCoro::Task<void> firstArm =
        detail::raceArm(std::move(first), stopFirst.token(), firstOut, winner, 0, stopSecond.source());
    QCoro::Task<void> secondArm =
        detail::raceArm(std::move(second), stopSecond.token(), secondOut, winner, 1, stopFirst.source());

    const int index = co_await winner.wait();
    // Arms never throw; awaiting both means the loser has ended.
    co_await firstArm;
    co_await secondArm;

    if (index == 0) {
        Result result = co_await detail::raceValue<0, Result>(firstOut);
        co_return result;
    }
    Result result = co_await detail::raceValue<1, Result>(secondOut);
    co_return result;
}

} // namespace quorvel
