#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvel::x11 {

// The character a dead key shows on its keycap: "^" for a dead circumflex, "`" for a dead grave. A
// dead key types nothing by itself, yet it needs a name in a shortcut; none for any other keysym.
std::optional<QString> deadKeyText(quint32 keysym);

} // namespace quorvel::x11
