#pragma once

#include "platform/ActiveWindow.h"
#include "platform/SyntheticInput.h"

#include <QString>

namespace quorvel {

// Whether a window of that WM_CLASS class is a terminal emulator. Terminals paste with
// Control+Shift+V; Control+V there would reach the shell as a literal control character.
bool isTerminalClass(const QString &windowClass);

// The Carbon modifiers of the paste keystroke for a window of that class.
quint32 pasteModifiers(const QString &windowClass);

// Posts the paste keystroke to the active window: the key that types "v" in the layout's Latin group
// (the V key when the layout gives none), with Control, and Shift for a terminal.
void pressPaste(SyntheticInput &input, const ActiveWindow &window);

} // namespace quorvel
