#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

struct pa_context;
struct pa_threaded_mainloop;

namespace quorvel {

// Watches one source of the sound server (PulseAudio, or PipeWire's Pulse service) over a
// connection of its own: tells when that source is removed (a microphone unplugged) or the server
// is lost. Qt 6.4 tells neither reliably: it never announces a change of the inputs, and it learns
// of a lost server only on the thread that first opened a stream in the process, which for us is a
// capture thread that may have ended long ago.
class PulseSourceWatch {
public:
    enum class Event { sourceRemoved, serverLost };

    // Connects and finds the source; null when the server cannot be reached. `onEvent` runs on
    // libpulse's own thread, at most once; it must only hand the event on. A source that is
    // already gone is reported at once.
    static std::unique_ptr<PulseSourceWatch> start(const QByteArray &sourceName, std::function<void(Event)> onEvent);

    PulseSourceWatch(const PulseSourceWatch &) = delete;
    PulseSourceWatch &operator=(const PulseSourceWatch &) = delete;
    // Stops libpulse's thread: no event comes after this.
    ~PulseSourceWatch();

private:
    PulseSourceWatch() = default;

    static void onState(pa_context *context, void *self);
    static void onSourceEvent(pa_context *context, int type, unsigned index, void *self);
    void report(Event event);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    unsigned m_sourceIndex = ~0u;
    bool m_watching = false;
    bool m_reported = false;
    std::function<void(Event)> m_onEvent;
};

} // namespace quorvel
