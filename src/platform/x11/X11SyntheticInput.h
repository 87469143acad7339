#pragma once

#include "platform/SyntheticInput.h"
#include "platform/x11/XcbConnection.h"

#include <memory>

namespace quorvel::x11 {

// Synthetic keystrokes through the XTEST extension, which the server delivers like real key presses
// to the focused window, and the modifier state from the server's pointer query. Without XTEST (or
// without an X server) nothing is available.
class X11SyntheticInput final : public SyntheticInput {
public:
    explicit X11SyntheticInput(std::shared_ptr<XcbConnection> connection);

    bool isAvailable() const override;
    bool modifiersHeld() const override;
    bool tapKey(quint32 keyCode, quint32 carbonModifiers) override;

    // The X modifier bits that count as held: Shift, Control, and whichever of Mod1 to Mod5 carry
    // Alt, Super and AltGr in the server's modifier mapping. Never Caps Lock or Num Lock.
    quint16 heldMask() const;

private:
    std::shared_ptr<XcbConnection> m_connection;
};

} // namespace quorvel::x11
