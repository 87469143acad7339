#include "ui/kit/PlainToolTip.h"

#include <QTextDocument>

namespace quorvel::ui {

QString plainToolTip(const QString &text)
{
    // Text Qt would show as it is stays as it is (and keeps its plain look); only what Qt would take
    // for markup is escaped, which makes it markup that shows the original characters.
    if (!Qt::mightBeRichText(text))
        return text;
    // Spaces and line breaks stay as they are; a long text still wraps.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace quorvel::ui
