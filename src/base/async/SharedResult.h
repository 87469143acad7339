#pragma once

#include "base/async/Cancelled.h"
#include "base/async/Outcome.h"
#include "base/async/Waiter.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <vector>

namespace quorvel {

// A result that is set once and that any number of tasks await: a load that several callers wait
// for, the end of a spawned task, any callback-style completion turned into something to co_await.
//
//     SharedResult<QString> token;             // copies share one result
//     ... token.set(value);  or  token.fail(error);
//     QString t = co_await token.wait(stop);   // elsewhere, any number of times
//
// Every awaiter resumes on a later turn of the event loop, never inside set() or fail(). An awaiter
// whose stop token fires leaves with Cancelled (also posted) and its optional hook runs inside
// request_stop() (for a stop requested on another thread: on the waiting thread's next turn); the
// others keep waiting. The first set() or fail() wins; later ones are ignored, so racing
// completions (a reply finishing while it is aborted) need no care. A result that is already set
// is returned without suspending, even if the awaiter's stop was requested too.
//
// Use it on one thread (the one its awaiters run on); its stop tokens may be triggered from any.
// T must be copyable, since every awaiter gets its own copy.
template <typename T = void> class SharedResult {
public:
    using Value = detail::Stored<T>;

    SharedResult() : m_state(std::make_shared<State>()) {}

    void set(Value value)
    {
        if (m_state->outcome.isSet())
            return;
        m_state->outcome.setValue(std::move(value));
        m_state->wakeAll();
    }
    void set() requires std::is_void_v<T> { set(Value{}); }

    // A null error still fails the result, with an error of its own, so no awaiter rethrows null.
    void fail(std::exception_ptr error)
    {
        if (m_state->outcome.isSet())
            return;
        if (!error)
            error = std::make_exception_ptr(std::runtime_error("Операция не удалась без описания ошибки"));
        m_state->outcome.setError(std::move(error));
        m_state->wakeAll();
    }
    template <typename E>
    requires std::is_base_of_v<std::exception, E>
    void fail(E error) { fail(std::make_exception_ptr(std::move(error))); }

    bool isSettled() const { return m_state->outcome.isSet(); }
    // The stored error when it failed, null otherwise.
    std::exception_ptr error() const { return m_state->outcome.error(); }

    // The value, or the stored error rethrown, or Cancelled when `stop` fires first. `onCancel`
    // runs when this wait ends by cancellation, on the waiting thread, before the awaiter resumes:
    // the place to abort whatever the result was going to come from. It must not throw.
    // Build the task into a local before awaiting it when passing a lambda:
    //     QCoro::Task<T> waiting = result.wait(stop, [reply] { reply->abort(); });
    //     T value = co_await waiting;
    // (GCC 12 destroys a lambda temporary inside a co_await expression twice.)
    QCoro::Task<T> wait(std::stop_token stop = {}, std::function<void()> onCancel = {}) const
    {
        return awaitState(m_state, std::move(stop), std::move(onCancel));
    }

private:
    struct State {
        detail::Outcome<T> outcome;
        std::vector<std::shared_ptr<detail::Waiter>> waiters;

        void wakeAll()
        {
            std::vector<std::shared_ptr<detail::Waiter>> woken;
            woken.swap(waiters);
            for (const auto &waiter : woken) {
                waiter->settled = true;
                detail::resumeLater(waiter);
            }
        }

        void cancel(const std::shared_ptr<detail::Waiter> &waiter, const std::function<void()> &hook)
        {
            if (waiter->settled)
                return;
            waiter->settled = true;
            waiter->cancelled = true;
            std::erase(waiters, waiter);
            detail::runHook(hook);
            detail::resumeLater(waiter);
        }
    };

    struct OnStop {
        std::shared_ptr<State> state;
        std::shared_ptr<detail::Waiter> waiter;
        std::function<void()> hook;

        void operator()()
        {
            detail::runOn(waiter->context,
                          [state = state, waiter = waiter, hook = hook] { state->cancel(waiter, hook); });
        }
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        std::stop_token stop;
        std::function<void()> hook;
        std::shared_ptr<detail::Waiter> waiter;
        // Shared, not held in place: GCC 12 copies an awaiter that await_transform hands back by
        // reference, so awaiters must be copyable (the copy is made before any of them suspends).
        std::shared_ptr<std::stop_callback<OnStop>> onStop;

        bool await_ready() const noexcept { return state->outcome.isSet(); }

        void await_suspend(std::coroutine_handle<> handle)
        {
            waiter = detail::makeWaiter(handle);
            state->waiters.push_back(waiter);
            // With a stop already requested this runs the callback right here; it only posts.
            if (stop.stop_possible())
                onStop = std::make_shared<std::stop_callback<OnStop>>(stop, OnStop{state, waiter, std::move(hook)});
        }

        T await_resume()
        {
            onStop.reset();
            if (waiter && waiter->cancelled)
                throw Cancelled();
            return state->outcome.get();
        }
    };

    // A free coroutine over the shared state: the SharedResult object it was called on may be gone
    // by the time the wait resumes.
    static QCoro::Task<T> awaitState(std::shared_ptr<State> state, std::stop_token stop, std::function<void()> hook)
    {
        Awaiter awaiter{std::move(state), std::move(stop), std::move(hook), nullptr, nullptr};
        if constexpr (std::is_void_v<T>) {
            co_await awaiter;
        } else {
            T value = co_await awaiter;
            co_return value;
        }
    }

    std::shared_ptr<State> m_state;
};

} // namespace quorvel
