#pragma once

#include "base/async/Cancelled.h"
#include "base/async/SharedResult.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <stop_token>
#include <tuple>
#include <type_traits>

namespace quorvel {

namespace detail {

template <typename... Args> struct SignalValueOf {
    using type = std::tuple<std::decay_t<Args>...>;
};
template <> struct SignalValueOf<> {
    using type = void;
};
template <typename Arg> struct SignalValueOf<Arg> {
    using type = std::decay_t<Arg>;
};

} // namespace detail

// What awaitSignal gives for a signal: nothing, its one argument, or a tuple of its arguments.
template <typename... Args> using SignalValue = typename detail::SignalValueOf<Args...>::type;

// Waits for the next emission of `signal` from `sender`, with cancellation: when `stop` fires
// first, `onCancel` runs at once (on this thread) and the wait ends with Cancelled on a later turn.
// This is how an operation of a Qt object becomes a cancellable wait, e.g. a network reply:
//
//     QCoro::Task<void> finished = awaitSignal(reply, &QNetworkReply::finished, stop,
//                                              [reply] { reply->abort(); });
//     co_await finished;   // a local first: see SharedResult::wait
//
// A sender destroyed before it emits (or already null) ends the wait with Cancelled: what was
// awaited is gone. The emission that resumes the wait is delivered on a later turn, like every
// resume of the kit. Signals with a private tag argument (QTimer::timeout) need a wrapper of their
// own; for timers use sleepFor().
template <typename Sender, typename Signal, typename R, typename Class, typename... Args>
requires std::is_base_of_v<Class, Sender> QCoro::Task<SignalValue<Args...>>
awaitSignalImpl(QPointer<Sender> sender, Signal signal, std::stop_token stop, std::function<void()> onCancel,
                R (Class::*)(Args...))
{
    using Value = SignalValue<Args...>;
    if (!sender)
        throw Cancelled();
    SharedResult<Value> result;
    // Connections live as long as this frame, so nothing fires into a finished wait.
    QObject connections;
    QObject::connect(sender.data(), signal, &connections, [result](Args... args) mutable {
        if constexpr (std::is_void_v<Value>)
            result.set();
        else
            result.set(Value(args...));
    });
    QObject::connect(sender.data(), &QObject::destroyed, &connections,
                     [result]() mutable { result.fail(Cancelled()); });
    QCoro::Task<Value> waiting = result.wait(std::move(stop), std::move(onCancel));
    if constexpr (std::is_void_v<Value>) {
        co_await waiting;
    } else {
        Value value = co_await waiting;
        co_return value;
    }
}

template <typename Sender, typename R, typename Class, typename... Args>
auto awaitSignal(Sender *sender, R (Class::*signal)(Args...), std::stop_token stop = {},
                 std::function<void()> onCancel = {})
{
    return awaitSignalImpl<Sender>(QPointer<Sender>(sender), signal, std::move(stop), std::move(onCancel), signal);
}

} // namespace quorvel
