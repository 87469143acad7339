/*
 * Copies the text, dropping each UTF-16 unit of category Other_Control and keeping the rest in
 * order.
 */
#include "ConsoleText.h"

namespace quorvel::devserver {

QString printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            shown += c;
    }
    return shown;
}

} // namespace quorvel::devserver
