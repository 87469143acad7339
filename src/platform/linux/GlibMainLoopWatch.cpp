#include "platform/linux/GlibMainLoopWatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <glib.h>

#include <atomic>

namespace quorvel {

namespace {

// Set and read on the main thread only; atomic so a stray poll on another thread reads it safely.
std::atomic<MainLoopObserver *> g_observer{nullptr};
GPollFunc g_poll = nullptr;
GThread *g_mainThread = nullptr;

gint watchedPoll(GPollFD *descriptors, guint count, gint timeout)
{
    MainLoopObserver *const observer = g_thread_self() == g_mainThread ? g_observer.load() : nullptr;
    // A look without waiting (timeout 0) is no sleep; the wake after it still counts as a turn.
    if (observer != nullptr && timeout != 0)
        observer->mainLoopWillWait();
    const gint result = g_poll(descriptors, count, timeout);
    if (observer != nullptr)
        observer->mainLoopWoke();
    return result;
}

} // namespace

bool watchGlibMainLoop(MainLoopObserver *observer)
{
    QCoreApplication *const application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread())
        return false;
    if (observer == nullptr) {
        g_observer = nullptr;
        return true;
    }
    // Qt's GLib dispatcher of the main thread iterates the default context (QPA's and the plain one
    // both derive from it).
    QAbstractEventDispatcher *const dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr || !dispatcher->inherits("QEventDispatcherGlib"))
        return false;
    GMainContext *const context = g_main_context_default();
    if (g_poll == nullptr) {
        g_poll = g_main_context_get_poll_func(context);
        g_mainThread = g_thread_self();
        g_main_context_set_poll_func(context, watchedPoll);
    }
    g_observer = observer;
    return true;
}

} // namespace quorvel
