#pragma once

#include "platform/KeyboardLayout.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace quorvel {

// The process-wide keyboard layout that key names and the paste key are read from. The application
// installs the window system's one at start-up; without one every lookup gives nothing, so names
// fall back to "#" and the code and the paste uses the V key.
void installKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout);
std::shared_ptr<const KeyboardLayout> installedKeyboardLayout();

// What the Latin layout types for the key with those Carbon modifiers.
std::optional<QString> layoutText(quint32 keyCode, quint32 modifiers);

// The first virtual key code from 0 to 127 whose text, typed with Command, equals character when
// converted to lower case.
std::optional<quint16> keyCodeForCharacter(QStringView character);

} // namespace quorvel
