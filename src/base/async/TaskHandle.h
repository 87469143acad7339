#pragma once

#include "base/async/Cancelled.h"
#include "base/async/SharedResult.h"
#include "base/async/Waiter.h"
#include "base/async/Work.h"

#include <QCoro/QCoroTask>
#include <QtDebug>

#include <memory>
#include <stop_token>

namespace quorvel {

// The handle of a task started with spawn(): cancel it, await its result, or let it go.
//
// Owning: destroying or reassigning a handle cancels its task (a session replaced by the next one
// stops). The task then still runs to its end in the background, which it reaches soon since every
// wait of the kit honours its stop token; its outcome is dropped. detach() lets the task run on
// unowned: a fire-and-forget task whose errors, other than Cancelled, are logged, never thrown.
//
// result() may be awaited by several tasks at once; each gets the value, or the task's error
// rethrown (Cancelled when it was cancelled). Use on one thread.
template <typename T = void> class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(TaskHandle &&other) noexcept = default;
    TaskHandle &operator=(TaskHandle &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
        }
        return *this;
    }
    TaskHandle(const TaskHandle &) = delete;
    TaskHandle &operator=(const TaskHandle &) = delete;
    ~TaskHandle() { cancel(); }

    // False for a default-constructed, moved-from or detached handle.
    bool isValid() const { return m_state != nullptr; }
    bool isFinished() const { return m_state && m_state->result.isSettled(); }

    // Requests stop on the task's token. Returns at once: the task ends on a later turn.
    void cancel()
    {
        if (m_state)
            m_state->stop.request_stop();
    }

    // Lets the task run on without an owner; the handle becomes empty.
    void detach()
    {
        if (!m_state)
            return;
        m_state->detached = true;
        if (m_state->result.isSettled())
            logFailure(m_state->result.error());
        m_state.reset();
    }

    std::stop_token stopToken() const { return m_state ? m_state->stop.get_token() : std::stop_token{}; }

    // The task's value or error. `waiterStop` cancels only this wait, not the task.
    QCoro::Task<T> result(std::stop_token waiterStop = {}) const
    {
        Q_ASSERT(m_state);
        return m_state->result.wait(std::move(waiterStop));
    }

    template <typename Work> friend auto spawn(Work work) -> TaskHandle<detail::WorkValue<Work>>;

private:
    struct State {
        std::stop_source stop;
        SharedResult<T> result;
        bool detached = false;
    };

    template <typename Work> static QCoro::Task<void> run(Work work, std::shared_ptr<State> state)
    {
        co_await detail::settle(std::move(work), state->stop.get_token(), state->result);
        if (state->detached)
            logFailure(state->result.error());
    }

    static void logFailure(const std::exception_ptr &error)
    {
        if (error && !isCancellation(error))
            qWarning("Detached task failed: %s", describeError(error));
    }

    std::shared_ptr<State> m_state;
};

// Starts `work` on the next turn of the calling thread's event loop, never inside this call, so the
// caller finishes setting up (stores the handle, connects) before the task runs. A task cancelled
// before that turn never starts its work and ends with Cancelled. `work` is a copyable callable that
// returns QCoro::Task<T> and takes a std::stop_token or nothing: typically a non-coroutine lambda
// calling a member coroutine,
//     m_session = spawn([this](std::stop_token stop) { return runSession(stop); });
template <typename Work> [[nodiscard]] auto spawn(Work work) -> TaskHandle<detail::WorkValue<Work>>
{
    using T = detail::WorkValue<Work>;
    TaskHandle<T> handle;
    handle.m_state = std::make_shared<typename TaskHandle<T>::State>();
    detail::post(detail::ThreadContext::current(), [work = std::move(work), state = handle.m_state]() mutable {
        // Not itself a coroutine: it starts one that owns copies of everything it needs.
        TaskHandle<T>::run(std::move(work), std::move(state));
    });
    return handle;
}

// Fire and forget: spawn(work).detach().
template <typename Work> void spawnDetached(Work work)
{
    spawn(std::move(work)).detach();
}

} // namespace quorvel
