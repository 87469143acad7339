/*
 * Keeps a pill button's title, symbol and highlight in step with one copied flag, through titleFor
 * and symbolFor shared by the constructor and setCopied.
 */
#include "ui/controls/CopyButton.h"

#include "base/Localization.h"

namespace quorvel::ui {

namespace {

QString titleFor(bool copied)
{
    return copied ? localized(u"Скопировано") : localized(u"Копировать");
}

QString symbolFor(bool copied)
{
    return copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

} // namespace

CopyButton::CopyButton(bool copied, QWidget *parent)
    : PillButton(titleFor(copied), symbolFor(copied), copied, capsuleHeight, parent)
{
    setToolTip(localized(u"Скопировать текст в буфер обмена"));
}

void CopyButton::setCopied(bool copied)
{
    setTitle(titleFor(copied));
    setSymbol(symbolFor(copied));
    // The highlight is also the state isCopied reads back.
    setHighlighted(copied);
}

} // namespace quorvel::ui
