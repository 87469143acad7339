#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct pa_context;
struct pa_mainloop_api;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace quorvel {

// The application's one connection to the sound server (PulseAudio, or PipeWire's Pulse service):
// one libpulse threaded main loop, whose thread "Quorvel.pulse" runs every callback, and one context
// on it. Capture streams, the device list, the default source and the watch for removed sources and a
// lost server all share it. Every libpulse call happens with the loop locked (Locker) or on the
// loop's thread; nothing here polls a main loop from another thread.
//
// The context is made when first needed and dropped when the server is lost; the next use connects
// anew, so a restarted server (or PipeWire's Pulse service replacing PulseAudio) is found again
// without restarting the application.
class PulseConnection {
public:
    // A source as the server lists it; monitors of outputs are left out.
    struct Source {
        uint32_t index = 0;
        QByteArray name;
        QString description;
    };

    // What the server has, as of its last listing.
    struct Listing {
        QList<Source> sources;
        std::optional<QByteArray> defaultSource;
    };

    // Told, on the loop's thread with the loop locked, what happens to the server's sources.
    class Listener {
    public:
        virtual void sourceRemoved(uint32_t index) = 0;
        virtual void serverLost() = 0;

    protected:
        ~Listener() = default;
    };

    // Locks the loop for the scope; on the loop's own thread (inside a callback) it is already held.
    class Locker {
    public:
        explicit Locker(PulseConnection &connection);
        ~Locker();
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        pa_threaded_mainloop *m_loop;
        bool m_locked;
    };

    // Made on first use; its thread runs until the process exits.
    static PulseConnection &shared();

    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;
    ~PulseConnection();

    // The rest: with the loop locked.

    pa_mainloop_api *api() const;
    bool isLoopThread() const;

    // Runs `ready` once the context is connected and the server's sources and default are known: at
    // once when they are, else later on the loop's thread. `failed` instead when the server cannot
    // be reached. Connects when there is no context.
    void whenReady(std::function<void(pa_context *)> ready, std::function<void()> failed);
    const Listing &listing() const { return m_listing; }
    // Connected, with the sources and the default known.
    bool isReady() const { return m_state == State::ready; }

    void addListener(Listener *listener);
    void removeListener(Listener *listener);

    // A one-shot timer on the loop; `fire` runs on the loop's thread. Free with freeTimer.
    pa_time_event *startTimer(std::chrono::microseconds after, std::function<void()> fire);
    void restartTimer(pa_time_event *timer, std::chrono::microseconds after);
    void freeTimer(pa_time_event *timer);

    // Not with the loop locked, and not on its thread: the server's listing, connecting first when
    // needed and waiting at most `limit` (a local server answers within a millisecond or two);
    // none when it cannot be reached.
    std::optional<Listing> currentListing(std::chrono::milliseconds limit);

private:
    enum class State { disconnected, connecting, ready };
    struct Pending {
        std::function<void(pa_context *)> ready;
        std::function<void()> failed;
    };

    PulseConnection();

    void connect();
    void drop();
    void refreshSources();
    void refreshServer();
    void becomeReadyWhenListed();

    static void onContextState(pa_context *context, void *self);
    static void onSubscription(pa_context *context, int type, uint32_t index, void *self);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    State m_state = State::disconnected;
    pa_time_event *m_connectLimit = nullptr;
    bool m_sourcesListed = false;
    bool m_serverListed = false;
    // Bumped by every new context: listings of a dropped one are ignored.
    uint64_t m_generation = 0;
    Listing m_listing;
    std::vector<Pending> m_pending;
    std::vector<Listener *> m_listeners;
};

} // namespace quorvel
