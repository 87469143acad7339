/*
 * Asks the server for its default source over a private single-threaded pa_mainloop that this
 * function drives itself, so nothing stays behind once it returns. It connects without autospawn,
 * then runs the loop in steps of at most 100 ms until the context is ready, sends one server-info
 * request and returns once onServerInfo has run or the deadline has passed.
 */
#include "engine/audio/PulseServerInfo.h"

#include <QDeadlineTimer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <memory>

namespace quorvel {

namespace {

// Filled by onServerInfo; `done` ends the loop, and `source` stays nullopt when the server has no
// default.
struct Query {
    bool done = false;
    std::optional<QByteArray> source;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *userdata)
{
    auto *query = static_cast<Query *>(userdata);
    if (info && info->default_source_name && *info->default_source_name)
        query->source = QByteArray(info->default_source_name);
    query->done = true;
}

struct MainloopDeleter {
    void operator()(pa_mainloop *loop) const { pa_mainloop_free(loop); }
};
// Disconnects before the unref so the connection closes along with the last reference.
struct ContextDeleter {
    void operator()(pa_context *context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

} // namespace

std::optional<QByteArray> defaultSourceName(std::chrono::milliseconds limit)
{
    std::unique_ptr<pa_mainloop, MainloopDeleter> loop(pa_mainloop_new());
    if (!loop)
        return std::nullopt;
    // Declared after the loop, so it is destroyed first and the context never outlives the loop it
    // uses.
    std::unique_ptr<pa_context, ContextDeleter> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "Quorvel default source"));
    // Never start a sound server just to ask it.
    if (!context || pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::nullopt;

    QDeadlineTimer deadline(limit);
    Query query;
    bool asked = false;
    // When the deadline passes, the answer so far is returned, which is nullopt.
    while (!query.done && !deadline.hasExpired()) {
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (!PA_CONTEXT_IS_GOOD(state))
            return std::nullopt;
        // `asked` keeps it to one request however many turns the loop takes.
        if (state == PA_CONTEXT_READY && !asked) {
            pa_operation *operation = pa_context_get_server_info(context.get(), onServerInfo, &query);
            if (!operation)
                return std::nullopt;
            pa_operation_unref(operation);
            asked = true;
        }
        // Example: with 1,500 ms left the poll waits 100 ms; with 30 ms left it waits 30 ms.
        // prepare takes microseconds, hence the × 1000.
        const int waitMs = int(std::min<qint64>(deadline.remainingTime(), 100));
        if (pa_mainloop_prepare(loop.get(), waitMs * 1000) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0)
            return std::nullopt;
    }
    return query.source;
}

} // namespace quorvel
