#include "base/async/Waiter.h"

#include "base/async/Cancelled.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtDebug>

namespace quorvel::detail {

QObject *threadContext()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        return app;
    // Destroyed when the thread ends; a waiter is never left on a thread that has finished.
    thread_local std::unique_ptr<QObject> context;
    if (!context)
        context = std::make_unique<QObject>();
    return context.get();
}

void post(QObject *context, std::function<void()> work)
{
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void runOn(QObject *context, std::function<void()> work)
{
    if (context->thread() == QThread::currentThread())
        work();
    else
        post(context, std::move(work));
}

void resumeLater(const std::shared_ptr<Waiter> &waiter)
{
    post(waiter->context, [waiter] { waiter->handle.resume(); });
}

std::shared_ptr<Waiter> makeWaiter(std::coroutine_handle<> handle)
{
    auto waiter = std::make_shared<Waiter>();
    waiter->handle = handle;
    waiter->context = threadContext();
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
