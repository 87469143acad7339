/*
 * Keeps one libpulse context on a threaded main loop and moves it through disconnected, connecting
 * and ready. whenReady or currentListing call connect(), which arms a five-second limit. Once the
 * context is READY, onContextState subscribes to source and server events and asks for both the
 * source list and the server info; becomeReadyWhenListed switches to ready only after both replies
 * have arrived, then runs the queued Pending callbacks and wakes any waiter. drop() is the one way
 * back to disconnected from every state: it detaches callbacks, clears the listing, bumps
 * m_generation, tells listeners if the connection had been ready and fails each pending request.
 * State, listing, pending and listeners are shared between callers and callbacks, and are touched
 * only on the loop's thread or under Locker.
 */
#include "engine/audio/PulseConnection.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <QtGlobal>

#include <algorithm>

namespace quorvel {

namespace {

// A server that accepts the connection but never answers is as good as none.
constexpr std::chrono::seconds connectLimit{5};

// Lets a std::function sit behind libpulse's void* userdata; the time event owns it through its
// destroy callback.
struct Timer {
    std::function<void()> fire;
};

// A source counts as a monitor when either test holds, so one without monitor_of_sink set is still
// caught by its name.
bool isMonitor(const pa_source_info &info)
{
    // PipeWire and PulseAudio also end a monitor's name with ".monitor".
    return info.monitor_of_sink != PA_INVALID_INDEX || QByteArray(info.name).endsWith(".monitor");
}

} // namespace

// libpulse does not allow taking the loop's lock from the loop's own thread, so m_locked records
// whether this Locker took it, and only then does the destructor release it.
PulseConnection::Locker::Locker(PulseConnection &connection)
    : m_loop(connection.m_loop), m_locked(!pa_threaded_mainloop_in_thread(m_loop))
{
    if (m_locked)
        pa_threaded_mainloop_lock(m_loop);
}

PulseConnection::Locker::~Locker()
{
    if (m_locked)
        pa_threaded_mainloop_unlock(m_loop);
}

// A function-local static: built on the first call, with thread-safe initialisation by the
// language's rules, and destroyed at process exit.
PulseConnection &PulseConnection::shared()
{
    static PulseConnection connection;
    return connection;
}

// The loop thread starts at once, before any context exists; every later call needs it, so failing
// to start is fatal.
PulseConnection::PulseConnection() : m_loop(pa_threaded_mainloop_new())
{
    Q_ASSERT(m_loop);
    pa_threaded_mainloop_set_name(m_loop, "Quorvel.pulse");
    if (pa_threaded_mainloop_start(m_loop) < 0)
        qFatal("Cannot start the sound server's event thread");
}

PulseConnection::~PulseConnection()
{
    {
        // Captures still running (the process exits mid-dictation) end as on a lost server, so no
        // callback of theirs comes after this.
        Locker locker(*this);
        // drop() runs under the lock while the loop still runs, so the waiters it signals and the
        // callbacks it detaches meet a live loop.
        drop();
    }
    // Stopped only after the Locker's scope ends: stopping waits for the loop thread, which must
    // not be held out by this thread's lock.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

pa_mainloop_api *PulseConnection::api() const
{
    return pa_threaded_mainloop_get_api(m_loop);
}

bool PulseConnection::isLoopThread() const
{
    return pa_threaded_mainloop_in_thread(m_loop);
}

void PulseConnection::whenReady(std::function<void(pa_context *)> ready, std::function<void()> failed)
{
    // Already ready: `ready` runs right here on the caller's thread and nothing is queued.
    if (m_state == State::ready)
        return ready(m_context);
    m_pending.push_back(Pending{std::move(ready), std::move(failed)});
    // Only the disconnected state starts a connect; a call made while connecting just joins the
    // queue.
    if (m_state == State::disconnected)
        connect();
}

void PulseConnection::connect()
{
    // A context that cannot be made, or a connect request that fails, goes straight through
    // drop(), which runs every pending `failed`.
    m_context = pa_context_new(api(), "Quorvel");
    // Never start a sound server just to use it.
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return drop();
    m_state = State::connecting;
    pa_context_set_state_callback(m_context, &PulseConnection::onContextState, this);
    // The limit covers the handshake and both listings: becomeReadyWhenListed frees it, and if it
    // fires first while still connecting, the attempt is dropped.
    m_connectLimit = startTimer(connectLimit, [this] {
        // Cleared first so drop() does not free the very timer that is now firing.
        m_connectLimit = nullptr;
        if (m_state == State::connecting)
            drop();
    });
}

void PulseConnection::onContextState(pa_context *context, void *self)
{
    auto *connection = static_cast<PulseConnection *>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    // Failed or terminated states drop the connection; intermediate states such as authorizing
    // wait for the next call.
    if (!PA_CONTEXT_IS_GOOD(state))
        return connection->drop();
    if (state != PA_CONTEXT_READY)
        return;
    // The handler is installed before subscribing so no event arrives without one.
    pa_context_set_subscribe_callback(
        context,
        [](pa_context *c, pa_subscription_event_type_t type, uint32_t index, void *userdata) {
            onSubscription(c, int(type), index, userdata);
        },
        connection);
    pa_operation *subscribing = pa_context_subscribe(
        context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER), nullptr, nullptr);
    // A subscribe request that cannot be sent ends the connection rather than leaving it
    // unwatched.
    if (!subscribing)
        return connection->drop();
    pa_operation_unref(subscribing);
    // Both listings are requested; becomeReadyWhenListed waits for both flags.
    connection->refreshSources();
    connection->refreshServer();
}

void PulseConnection::onSubscription(pa_context *, int type, uint32_t index, void *self)
{
    auto *connection = static_cast<PulseConnection *>(self);
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // Server events, such as a changed default source, reread the server info; other facilities
    // than sources are ignored.
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER)
        return connection->refreshServer();
    if (facility != PA_SUBSCRIPTION_EVENT_SOURCE)
        return;
    // Only removals reach listeners, with the server's index of the removed source, before the
    // list is reread.
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        // A copy: a listener ends its capture and leaves the list.
        const std::vector<Listener *> listeners = connection->m_listeners;
        for (Listener *listener : listeners) {
            // A listener taken off the list by an earlier listener's callback is skipped.
            if (std::ranges::find(connection->m_listeners, listener) != connection->m_listeners.end())
                listener->sourceRemoved(index);
        }
    }
    // Runs for every source event, so the listing follows new, changed and removed sources while
    // ready too.
    connection->refreshSources();
}

void PulseConnection::refreshSources()
{
    // The replies come in the order asked, each whole before the next: one list gathers at a time.
    auto *gathered = new QList<Source>;
    struct Request {
        PulseConnection *connection;
        QList<Source> *gathered;
    };
    pa_operation *listing = pa_context_get_source_info_list(
        m_context,
        [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
            auto *request = static_cast<Request *>(userdata);
            // An entry with eol 0 is one source; monitors are left out.
            if (info && eol == 0) {
                if (!isMonitor(*info))
                    request->gathered->append(
                        Source{info->index, QByteArray(info->name), QString::fromUtf8(info->description)});
                return;
            }
            PulseConnection *connection = request->connection;
            // Only a complete list replaces the sources; on error the previous ones stay and
            // m_sourcesListed keeps its value.
            if (eol > 0) {
                connection->m_listing.sources = std::move(*request->gathered);
                connection->m_sourcesListed = true;
            }
            delete request->gathered;
            delete request;
            // Called after the frees, because it may run pending callbacks.
            if (eol > 0)
                connection->becomeReadyWhenListed();
        },
        new Request{this, gathered});
    // The unref releases only this handle; the reply still comes through the callback.
    if (listing)
        pa_operation_unref(listing);
}

void PulseConnection::refreshServer()
{
    pa_operation *asking = pa_context_get_server_info(
        m_context,
        [](pa_context *, const pa_server_info *info, void *self) {
            auto *connection = static_cast<PulseConnection *>(self);
            // Reset first, so a server with no default or an empty name leaves nullopt instead of
            // the previous default.
            connection->m_listing.defaultSource = std::nullopt;
            if (info && info->default_source_name && *info->default_source_name)
                connection->m_listing.defaultSource = QByteArray(info->default_source_name);
            // Set even when info is null, so a failed query still counts as answered.
            connection->m_serverListed = true;
            connection->becomeReadyWhenListed();
        },
        this);
    if (asking)
        pa_operation_unref(asking);
}

void PulseConnection::becomeReadyWhenListed()
{
    // Example: the server info arrives first while m_sourcesListed is false, so this returns; the
    // source list's end then completes it. Being ready already also returns, so later refreshes do
    // not rerun the pending callbacks.
    if (m_state != State::connecting || !m_sourcesListed || !m_serverListed)
        return;
    m_state = State::ready;
    // Freed so the limit cannot drop a connection that is now ready.
    if (m_connectLimit)
        freeTimer(std::exchange(m_connectLimit, nullptr));
    // Taken out of the member first, so callbacks that reach whenReady or drop do not change the
    // vector being walked.
    const std::vector<Pending> pending = std::exchange(m_pending, {});
    for (const Pending &waiting : pending)
        waiting.ready(m_context);
    // Wakes currentListing, which waits under the lock.
    pa_threaded_mainloop_signal(m_loop, 0);
}

void PulseConnection::drop()
{
    // serverLost is told only when a ready connection ends, not for a failed attempt.
    const bool wasReady = m_state == State::ready;
    if (m_context) {
        // Detached before disconnecting so this context's own state change cannot re-enter drop().
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        // Streams still hold it until their captures let them go.
        pa_context_unref(std::exchange(m_context, nullptr));
    }
    if (m_connectLimit)
        freeTimer(std::exchange(m_connectLimit, nullptr));
    m_state = State::disconnected;
    m_sourcesListed = false;
    m_serverListed = false;
    m_listing = {};
    // currentListing compares this to see that the attempt it waited for has ended.
    ++m_generation;
    if (wasReady) {
        const std::vector<Listener *> listeners = m_listeners;
        for (Listener *listener : listeners) {
            if (std::ranges::find(m_listeners, listener) != m_listeners.end())
                listener->serverLost();
        }
    }
    // Every waiting request fails; a later whenReady starts a fresh connect.
    const std::vector<Pending> pending = std::exchange(m_pending, {});
    for (const Pending &waiting : pending)
        waiting.failed();
    pa_threaded_mainloop_signal(m_loop, 0);
}

void PulseConnection::addListener(Listener *listener)
{
    m_listeners.push_back(listener);
}

void PulseConnection::removeListener(Listener *listener)
{
    std::erase(m_listeners, listener);
}

pa_time_event *PulseConnection::startTimer(std::chrono::microseconds after, std::function<void()> fire)
{
    timeval when{};
    // time_new takes an absolute wall-clock time: now plus `after` in microseconds, so 5 s gives
    // now + 5,000,000 µs.
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(after.count()));
    pa_time_event *timer = api()->time_new(
        api(), &when,
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *data) {
            // A copy: the timer may be freed by what it runs.
            const std::function<void()> fire = static_cast<Timer *>(data)->fire;
            fire();
        },
        new Timer{std::move(fire)});
    // The destroy callback deletes the Timer when the event is freed, so freeTimer alone releases
    // the closure.
    api()->time_set_destroy(timer,
                            [](pa_mainloop_api *, pa_time_event *, void *data) { delete static_cast<Timer *>(data); });
    return timer;
}

void PulseConnection::restartTimer(pa_time_event *timer, std::chrono::microseconds after)
{
    timeval when{};
    // Same absolute-time arithmetic as startTimer; the closure stays as it was.
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(after.count()));
    api()->time_restart(timer, &when);
}

void PulseConnection::freeTimer(pa_time_event *timer)
{
    api()->time_free(timer);
}

std::optional<PulseConnection::Listing> PulseConnection::currentListing(std::chrono::milliseconds limit)
{
    // Waiting on the loop's thread would block the very thread that must answer.
    Q_ASSERT(!isLoopThread());
    Locker locker(*this);
    if (m_state == State::ready)
        return m_listing;
    // A drop during the wait bumps this, which ends the wait even though the state has left
    // connecting.
    const uint64_t generation = m_generation;
    if (m_state == State::disconnected)
        connect();
    bool expired = false;
    // `expired` lives on this stack; the timer is freed before returning, so the closure never
    // outlives it.
    pa_time_event *timer = startTimer(limit, [this, &expired] {
        expired = true;
        pa_threaded_mainloop_signal(m_loop, 0);
    });
    // The wait releases the lock while asleep; becomeReadyWhenListed, drop and this timer all
    // signal, and the loop rechecks after every wakeup.
    while (m_state != State::ready && m_generation == generation && !expired)
        pa_threaded_mainloop_wait(m_loop);
    freeTimer(timer);
    if (m_state != State::ready)
        return std::nullopt;
    return m_listing;
}

} // namespace quorvel
