#pragma once

#include "base/async/Cancelled.h"
#include "base/async/Outcome.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::test {

// The outcome of a task, filled in when it ends, so that plain test code can start coroutines and
// look at what they did while it runs the event loop.
template <typename T> struct Captured {
    bool done = false;
    std::optional<detail::Stored<T>> value;
    std::exception_ptr error;

    bool cancelled() const { return done && isCancellation(error); }
    bool failed() const { return done && error && !isCancellation(error); }
    std::string errorText() const { return describeError(error); }
};

// `onEnd` runs the moment the task has ended, for checks of what else has happened by then.
template <typename T>
QCoro::Task<void> collectInto(QCoro::Task<T> task, std::shared_ptr<Captured<T>> out, std::function<void()> onEnd)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out->value.emplace();
        } else {
            T value = co_await task;
            out->value.emplace(std::move(value));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    if (onEnd)
        onEnd();
}

template <typename T> std::shared_ptr<Captured<T>> capture(QCoro::Task<T> task, std::function<void()> onEnd = {})
{
    auto out = std::make_shared<Captured<T>>();
    collectInto(std::move(task), out, std::move(onEnd));
    return out;
}

} // namespace quorvel::test
