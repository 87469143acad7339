/*
 * Builds menu item texts by joining a title and a subtitle with a dash and lowering only the first
 * grapheme cluster of the subtitle.
 */
#include "ui/kit/MenuTexts.h"

#include "core/settings/TextLimits.h"

namespace quorvel::ui {

QString lowercasedFirstCharacter(const QString &text)
{
    const QString first = firstGraphemeClusters(text, 1);
    // Cutting at the cluster's length in UTF-16 code units leaves the rest of the text exactly as
    // it was.
    return first.toLower() + text.mid(first.size());
}

QString titleWithSubtitle(const QString &title, const QString &subtitle)
{
    return title + QStringLiteral(" — ") + lowercasedFirstCharacter(subtitle);
}

} // namespace quorvel::ui
