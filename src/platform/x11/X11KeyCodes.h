#pragma once

#include <QtGlobal>

#include <optional>

namespace quorvel::x11 {

// The application's virtual key codes (the numbering the stored settings use) against X keycodes,
// matched by the key's physical position on the keyboard. X keycodes are the Linux input codes plus
// 8, which is what every X server with the evdev driver (and Xvfb) reports.
std::optional<quint8> xKeyCodeForKeyCode(quint32 keyCode);
std::optional<quint32> keyCodeForXKeyCode(quint32 xKeyCode);

} // namespace quorvel::x11
