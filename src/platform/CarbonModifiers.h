#pragma once

#include <QtGlobal>

namespace quorvel::carbon {

// The modifier mask of the hot keys, as stored in the settings; every platform layer reads this one.
inline constexpr quint32 commandMask = 0x100;
inline constexpr quint32 shiftMask = 0x200;
inline constexpr quint32 optionMask = 0x800;
inline constexpr quint32 controlMask = 0x1000;
inline constexpr quint32 allModifiers = commandMask | shiftMask | optionMask | controlMask;

} // namespace quorvel::carbon
