#pragma once

#include <QtGlobal>

namespace quorvel {

// Keystrokes made up by the application and sent to whichever window has the keyboard focus, and the
// keyboard's modifier state. Key codes are the model's virtual key codes and modifiers its Carbon
// mask; the backend translates them at its edge.
class SyntheticInput {
public:
    virtual ~SyntheticInput() = default;

    // Whether the window system accepts synthetic keystrokes from this process.
    virtual bool isAvailable() const = 0;
    // Whether Shift, Control, Alt, Super or AltGr is held now; lock keys never count.
    virtual bool modifiersHeld() const = 0;
    // Presses the modifiers, presses and releases the key, then releases the modifiers, with no
    // pause in between. False when nothing could be sent (no such key, no window system).
    virtual bool tapKey(quint32 keyCode, quint32 carbonModifiers) = 0;
};

} // namespace quorvel
