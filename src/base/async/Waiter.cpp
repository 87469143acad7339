#include "base/async/Waiter.h"

#include "base/async/Cancelled.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QObject>
#include <QtDebug>

#include <utility>

namespace quorvel::detail {

// Lives in a thread_local: its destructor runs on the thread as it ends, before Qt drops the
// thread's own data, and retires the context while its object can still be deleted there.
struct ThreadContextOwner {
    std::shared_ptr<ThreadContext> context = std::shared_ptr<ThreadContext>(new ThreadContext);
    ~ThreadContextOwner() { context->end(); }
};

std::shared_ptr<ThreadContext> ThreadContext::current()
{
    thread_local ThreadContextOwner owner;
    return owner.context;
}

ThreadContext::ThreadContext() : m_thread(std::this_thread::get_id()), m_target(new QObject) {}

ThreadContext::~ThreadContext()
{
    // Only reached through end() on the owning thread, or never ended (the process is exiting).
    Q_ASSERT(!m_target);
}

void ThreadContext::post(std::function<void()> work)
{
    QMutexLocker locker(&m_mutex);
    // Posting under the lock keeps end() from deleting the target meanwhile; Qt only queues the
    // event here and runs nothing of ours.
    if (m_target)
        QMetaObject::invokeMethod(m_target, std::move(work), Qt::QueuedConnection);
}

bool ThreadContext::hasEnded() const
{
    QMutexLocker locker(&m_mutex);
    return m_target == nullptr;
}

void ThreadContext::end()
{
    QObject *target = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        target = std::exchange(m_target, nullptr);
    }
    // Drops the events still queued for it; their work never runs on a thread that has ended.
    delete target;
}

void post(const std::shared_ptr<ThreadContext> &context, std::function<void()> work)
{
    context->post(std::move(work));
}

void runOn(const std::shared_ptr<ThreadContext> &context, std::function<void()> work)
{
    if (context->isCurrentThread())
        work();
    else
        context->post(std::move(work));
}

void resumeLater(const std::shared_ptr<Waiter> &waiter)
{
    waiter->context->post([waiter] { waiter->handle.resume(); });
}

std::shared_ptr<Waiter> makeWaiter(std::coroutine_handle<> handle)
{
    auto waiter = std::make_shared<Waiter>();
    waiter->handle = handle;
    waiter->context = ThreadContext::current();
    return waiter;
}

void runHook(const std::function<void()> &hook) noexcept
{
    if (!hook)
        return;
    try {
        hook();
    } catch (...) {
        qWarning("Cancellation hook failed: %s", describeError(std::current_exception()));
    }
}

} // namespace quorvel::detail
