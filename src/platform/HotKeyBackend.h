#pragma once

#include <QtGlobal>

#include <functional>

namespace quorvel {

// The window system's side of the global hot keys. Key codes are the model's virtual key codes and
// modifiers the model's Carbon mask; the backend translates them at its edge.
class HotKeyBackend {
public:
    // Called on the main thread, synchronously, for every press and release of a held combination.
    using EventHandler = std::function<void(quint32 identifier, bool pressed)>;

    virtual ~HotKeyBackend() = default;

    // Takes the combination for the whole session under that identifier. False when the system
    // refuses it (held by another client or by this process, no such key, no window system); a
    // refusal leaves nothing taken.
    virtual bool registerHotKey(quint32 identifier, quint32 keyCode, quint32 modifiers) = 0;
    // Gives a combination back; an identifier the backend does not hold is ignored.
    virtual void unregisterHotKey(quint32 identifier) = 0;
    virtual void setEventHandler(EventHandler handler) = 0;
};

} // namespace quorvel
