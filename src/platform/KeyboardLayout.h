#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvel {

// The keyboard layout as the hot keys see it. Key codes are the model's virtual key codes and
// modifiers the model's Carbon mask (Command 0x100, Shift 0x200, Option 0x800, Control 0x1000),
// whatever the window system numbers its keys with; the backend translates at its edge.
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;

    // What the layout in use produces for the key with those modifiers, if it types Latin letters;
    // else what the Latin layout used most recently (or the first one) produces, so a user with
    // another script active still sees the Latin names. A dead key gives the accent it shows. None
    // when the key types nothing printable or the layout cannot be read.
    virtual std::optional<QString> layoutText(quint32 keyCode, quint32 modifiers) const = 0;

    // The virtual key code of a key as the window system's key events number it (the native scan
    // code of a key event); none for a key the model has no code for.
    virtual std::optional<quint32> keyCodeForNativeScanCode(quint32 nativeScanCode) const = 0;
};

} // namespace quorvel
