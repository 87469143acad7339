#pragma once

#include "core/hotkeys/HotKey.h"
#include "platform/HotKeyBackend.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace quorvel {

// The process-wide registry of global hot keys. Every key it holds keeps its identifier for its whole
// life; while paused (a shortcut field is recording) the keys are withdrawn from the window system and
// kept, and resume gives them back under the same identifiers. Main thread only.
class HotKeyCenter {
public:
    struct Handlers {
        std::function<void()> press;
        std::function<void()> release; // may be empty: the release is then ignored
    };

    // The center of the process, created on first use and never destroyed. Its backend is the one
    // installed with installSharedBackend, or one that refuses every combination.
    static HotKeyCenter &shared();
    // Gives the shared center the window system's backend; start-up calls it before registering.
    static void installSharedBackend(std::shared_ptr<HotKeyBackend> backend);

    explicit HotKeyCenter(std::shared_ptr<HotKeyBackend> backend);
    ~HotKeyCenter();
    HotKeyCenter(const HotKeyCenter &) = delete;
    HotKeyCenter &operator=(const HotKeyCenter &) = delete;

    // The new key's identifier, or none when the system refuses the combination. The identifier is
    // used up either way. While paused the key is only stored and reaches the system at resume.
    std::optional<quint32> registerHotKey(const HotKey &key, std::function<void()> release,
                                          std::function<void()> press);
    void unregisterHotKey(std::optional<quint32> identifier);
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // Runs the press or release callback of the key; the backend's event handler calls it.
    void dispatch(quint32 identifier, bool pressed);

    // Moves every kept key to another backend, keeping identifiers.
    void setBackend(std::shared_ptr<HotKeyBackend> backend);

private:
    bool registerWithSystem(quint32 identifier, const HotKey &key);
    void withdrawAll();

    std::shared_ptr<HotKeyBackend> m_backend;
    std::set<quint32> m_registered;
    std::map<quint32, HotKey> m_keys;
    std::map<quint32, Handlers> m_handlers;
    // Wider than an identifier so that running out is seen instead of wrapping to reused numbers.
    quint64 m_nextID = 1;
    bool m_paused = false;
};

} // namespace quorvel
