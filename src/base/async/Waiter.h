#pragma once

#include <QMutex>

#include <coroutine>
#include <functional>
#include <memory>
#include <thread>

class QObject;

// The plumbing under every wait of the async kit. A suspended coroutine is never resumed from inside
// the call that settles its wait (a send, a push, a cancel): the resume is posted to the event loop
// of the thread that waits. That keeps callers free of re-entrancy (the consumer never runs inside
// push()), and lets a producer on another thread wake a consumer on the main thread.
namespace quorvel::detail {

// Where work for one thread is posted. Shared by every waiter of that thread, and outliving the
// thread: once the thread has ended, posting to it does nothing, so a producer that pushes or stops
// after its consumer's thread is gone never touches that thread's freed objects.
class ThreadContext {
public:
    // The context of the calling thread, made on first use. The thread must run an event loop.
    static std::shared_ptr<ThreadContext> current();

    bool isCurrentThread() const { return std::this_thread::get_id() == m_thread; }
    // Whether the thread has ended. Callable from any thread.
    bool hasEnded() const;

    // Runs `work` on a later turn of the thread's event loop; drops it once the thread has ended.
    // Callable from any thread.
    void post(std::function<void()> work);

    ThreadContext(const ThreadContext &) = delete;
    ThreadContext &operator=(const ThreadContext &) = delete;
    ~ThreadContext();

private:
    friend struct ThreadContextOwner;
    ThreadContext();

    // Called on the thread itself as it ends.
    void end();

    const std::thread::id m_thread;
    mutable QMutex m_mutex;
    QObject *m_target; // guarded by m_mutex; null once the thread has ended
};

// One suspended coroutine and where to resume it. `settled` turns true exactly once, when a resume
// has been posted (by a result or by cancellation); `cancelled` says which. Who guards the flags is
// up to the owner: the owning thread for single-thread waits, the channel's mutex for the channel.
struct Waiter {
    std::coroutine_handle<> handle;
    std::shared_ptr<ThreadContext> context;
    bool settled = false;
    bool cancelled = false;
};

// Runs `work` on the next turn of the event loop of `context`'s thread. Callable from any thread.
void post(const std::shared_ptr<ThreadContext> &context, std::function<void()> work);

// Runs `work` at once when called on `context`'s thread, otherwise posts it there. Stop callbacks use
// it, since a stop may be requested from any thread but the waits' state belongs to one.
void runOn(const std::shared_ptr<ThreadContext> &context, std::function<void()> work);

// Posts the resume of the waiter's coroutine to its thread.
void resumeLater(const std::shared_ptr<Waiter> &waiter);

// Creates a waiter for `handle` on the calling thread.
std::shared_ptr<Waiter> makeWaiter(std::coroutine_handle<> handle);

// Runs a cancellation hook; a hook that throws is logged, since it runs inside a stop request.
void runHook(const std::function<void()> &hook) noexcept;

} // namespace quorvel::detail
