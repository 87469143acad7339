#pragma once

#include <coroutine>
#include <functional>
#include <memory>

class QObject;

// The plumbing under every wait of the async kit. A suspended coroutine is never resumed from inside
// the call that settles its wait (a send, a push, a cancel): the resume is posted to the event loop
// of the thread that waits. That keeps callers free of re-entrancy (the consumer never runs inside
// push()), and lets a producer on another thread wake a consumer on the main thread.
namespace quorvel::detail {

// One suspended coroutine and where to resume it. `settled` turns true exactly once, when a resume
// has been posted (by a result or by cancellation); `cancelled` says which. Who guards the flags is
// up to the owner: the owning thread for single-thread waits, the channel's mutex for the channel.
struct Waiter {
    std::coroutine_handle<> handle;
    QObject *context = nullptr;
    bool settled = false;
    bool cancelled = false;
};

// An object that lives in the calling thread, to post work to (the application object on the main
// thread, a per-thread object elsewhere). The thread must run an event loop.
QObject *threadContext();

// Runs `work` on the next turn of the event loop of `context`'s thread. Callable from any thread.
void post(QObject *context, std::function<void()> work);

// Runs `work` at once when called on `context`'s thread, otherwise posts it there. Stop callbacks use
// it, since a stop may be requested from any thread but the waits' state belongs to one.
void runOn(QObject *context, std::function<void()> work);

// Posts the resume of the waiter's coroutine to its thread.
void resumeLater(const std::shared_ptr<Waiter> &waiter);

// Creates a waiter for `handle` on the calling thread.
std::shared_ptr<Waiter> makeWaiter(std::coroutine_handle<> handle);

// Runs a cancellation hook; a hook that throws is logged, since it runs inside a stop request.
void runHook(const std::function<void()> &hook) noexcept;

} // namespace quorvel::detail
