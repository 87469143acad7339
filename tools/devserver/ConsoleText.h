#pragma once

#include <QString>

namespace quorvel::devserver {

// A text from the network as it may be printed on a terminal: without control characters (C0, DEL,
// C1), so that a request cannot move the cursor, rewrite earlier lines or change the terminal's state.
QString printable(const QString &text);

} // namespace quorvel::devserver
