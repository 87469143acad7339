#pragma once

#include <QString>

namespace quorvel::ui {

// The text with its first character, as the user sees it (a whole grapheme cluster), in lower case and
// the rest unchanged: "Убрать паразиты" -> "убрать паразиты".
QString lowercasedFirstCharacter(const QString &text);

// A menu item's one-line form of a title with a subtitle: "Чистка — убрать паразиты, повторы и оговорки".
QString titleWithSubtitle(const QString &title, const QString &subtitle);

} // namespace quorvel::ui
