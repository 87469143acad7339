#pragma once

#include "core/hotkeys/HotKey.h"

#include <QString>

namespace quorvel::ui {

// The label of the mode key at `position` (0 to 8: the digit keys 1 to 9) with the modifiers of the
// quick key, e.g. "⌥5"; the built-in modes hold 0 to 3, the custom modes 4 onwards in list order.
// Positions past the ninth digit have no key: the empty string.
QString modeKeyLabel(qsizetype position, const HotKey &quickHotKey);

} // namespace quorvel::ui
