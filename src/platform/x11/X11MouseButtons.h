#pragma once

#include <QtGlobal>

#include <optional>

namespace quorvel::x11 {

// The X button of a trigger button as the settings number it (0 left, 1 right, 2 middle, 3 and 4 the
// side buttons), matched by meaning: 2 middle = X 2, 3 back = X 8, 4 forward = X 9, and the extra
// buttons after those in order from X 10 on, past the wheel's 4 to 7. None for the left and right
// buttons, which never act as the trigger, and for numbers X cannot name.
std::optional<quint8> xButtonForButton(int button);

} // namespace quorvel::x11
