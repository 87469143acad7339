/*
 * Watches one named source over a context and threaded loop of its own. start() connects and waits
 * under the lock until the context is ready. It then subscribes to source events and looks the
 * source up by name, and waits for both replies; the found index lets onSourceEvent match removals
 * later. onState and onSourceEvent run on libpulse's thread and report through report(), at most
 * once and only after start has set m_watching. The destructor stops that thread before it
 * detaches and frees the context.
 */
#include "engine/audio/PulseSourceWatch.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace quorvel {

namespace {

// Lives on start()'s stack; start waits until `done`, so the callback never outlives it.
struct Lookup {
    pa_threaded_mainloop *loop;
    bool done = false;
    bool found = false;
    uint32_t index = PA_INVALID_INDEX;
};

void onSourceInfo(pa_context *, const pa_source_info *info, int isLast, void *userdata)
{
    auto *lookup = static_cast<Lookup *>(userdata);
    if (info) {
        lookup->found = true;
        lookup->index = info->index;
    }
    // A null info also ends the lookup: a name that does not exist gets an error instead of an
    // entry.
    if (isLast || !info) {
        lookup->done = true;
        pa_threaded_mainloop_signal(lookup->loop, 0);
    }
}

void onSubscribed(pa_context *, int, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

// Waits, with the loop locked, until the context is ready or has failed.
bool waitUntilReady(pa_threaded_mainloop *loop, pa_context *context)
{
    // onState signals on each state change, which wakes this wait.
    while (true) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        pa_threaded_mainloop_wait(loop);
    }
}

} // namespace

std::unique_ptr<PulseSourceWatch> PulseSourceWatch::start(const QByteArray &sourceName,
                                                          std::function<void(Event)> onEvent)
{
    std::unique_ptr<PulseSourceWatch> watch(new PulseSourceWatch);
    watch->m_onEvent = std::move(onEvent);
    watch->m_loop = pa_threaded_mainloop_new();
    if (!watch->m_loop)
        return nullptr;
    pa_threaded_mainloop *loop = watch->m_loop;
    watch->m_context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Quorvel capture");
    if (!watch->m_context)
        return nullptr;
    // Set before connecting so no state change is missed; m_watching is still false, so onState
    // only signals.
    pa_context_set_state_callback(watch->m_context, &PulseSourceWatch::onState, watch.get());
    // Never start a sound server just to watch it.
    if (pa_context_connect(watch->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop) < 0)
        return nullptr;

    pa_threaded_mainloop_lock(loop);
    Lookup lookup{loop};
    bool ok = waitUntilReady(loop, watch->m_context);
    if (ok) {
        pa_context_set_subscribe_callback(
            watch->m_context,
            [](pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *self) {
                onSourceEvent(context, int(type), index, self);
            },
            watch.get());
        pa_operation *subscribing = pa_context_subscribe(
            watch->m_context, PA_SUBSCRIPTION_MASK_SOURCE, [](pa_context *c, int s, void *l) { onSubscribed(c, s, l); },
            loop);
        pa_operation *finding =
            pa_context_get_source_info_by_name(watch->m_context, sourceName.constData(), onSourceInfo, &lookup);
        // If either request could not be sent, nothing waits; otherwise a running subscribe or an
        // unfinished lookup keeps the wait going.
        ok = subscribing && finding;
        while (ok && (pa_operation_get_state(subscribing) == PA_OPERATION_RUNNING || !lookup.done))
            pa_threaded_mainloop_wait(loop);
        if (subscribing)
            pa_operation_unref(subscribing);
        if (finding)
            pa_operation_unref(finding);
    }
    // Stays PA_INVALID_INDEX when not found, so no removal can match it.
    watch->m_sourceIndex = lookup.index;
    watch->m_watching = ok;
    // A source missing at start is reported at once, still under the lock.
    if (ok && !lookup.found)
        watch->report(Event::sourceRemoved);
    pa_threaded_mainloop_unlock(loop);
    // On failure the unique_ptr destroys the half-built watch, which tears down whatever loop and
    // context exist.
    if (!ok)
        return nullptr;
    return watch;
}

PulseSourceWatch::~PulseSourceWatch()
{
    // Stopping first joins libpulse's thread, so the callbacks detached next cannot be running.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void PulseSourceWatch::onState(pa_context *context, void *self)
{
    auto *watch = static_cast<PulseSourceWatch *>(self);
    if (watch->m_watching && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        watch->report(Event::serverLost);
    pa_threaded_mainloop_signal(watch->m_loop, 0);
}

void PulseSourceWatch::onSourceEvent(pa_context *, int type, unsigned index, void *self)
{
    auto *watch = static_cast<PulseSourceWatch *>(self);
    const bool removed = (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SOURCE &&
                         (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    if (watch->m_watching && removed && index == watch->m_sourceIndex)
        watch->report(Event::sourceRemoved);
}

void PulseSourceWatch::report(Event event)
{
    // Only the first event goes through: a server lost after a removal is not reported.
    if (m_reported)
        return;
    m_reported = true;
    m_onEvent(event);
}

} // namespace quorvel
