#pragma once

#include <xcb/xcb.h>

#include <QtGlobal>

#include <optional>

namespace quorvel::x11 {

// Where the server keeps the modifiers the hot keys use. Control, Shift and Caps Lock have fixed
// bits; Alt, Super and Num Lock sit on whichever of Mod1 to Mod5 the modifier mapping gives them, so
// they are read from the server instead of assumed. A modifier without a key in the mapping is 0.
struct X11ModifierMasks {
    quint16 shift = XCB_MOD_MASK_SHIFT;
    quint16 lock = XCB_MOD_MASK_LOCK;
    quint16 control = XCB_MOD_MASK_CONTROL;
    quint16 alt = 0;
    quint16 super = 0;
    quint16 numLock = 0;
    // AltGr (ISO_Level3_Shift or Mode_switch); it counts as held for the paste, never in a hot key.
    quint16 altGr = 0;

    friend bool operator==(const X11ModifierMasks &, const X11ModifierMasks &) = default;

    // The modifier mapping of the server; none when it cannot be read.
    static std::optional<X11ModifierMasks> read(xcb_connection_t *connection);

    // The X mask of a Carbon mask (Command = Super, Option = Alt); none when it uses a modifier the
    // server has no key for, or bits that are not one of the four modifiers.
    std::optional<quint16> fromCarbon(quint32 carbonModifiers) const;
    // The bits that tell combinations apart: Shift, Control, Alt and Super.
    quint16 chordMask() const { return shift | control | alt | super; }
};

} // namespace quorvel::x11
