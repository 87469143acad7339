#pragma once

#include <QString>

namespace quorvel::ui {

// A tool tip that shows `text` as it is. Qt takes a tool tip that looks like markup ("<b>…", "<img …>")
// for rich text and renders it; a mode's name, an e-mail, a dictated text or another program's name
// come from the user or from outside and must show their characters, never be interpreted.
QString plainToolTip(const QString &text);

} // namespace quorvel::ui
