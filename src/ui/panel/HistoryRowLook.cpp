/*
 * Derives each visual attribute of a history row from its four flags: selected wins over hover for
 * the background, copied replaces the meta line's text, and locked sets the opacity and tooltip.
 */
#include "ui/panel/HistoryRowLook.h"

namespace quorvel::ui {

QString HistoryRowLook::headerText(const QString &meta) const
{
    return copied ? QStringLiteral("Скопировано") : meta;
}

ThemeColor HistoryRowLook::headerColor() const
{
    return copied || selected ? Theme::accent : Theme::secondary;
}

ThemeColor HistoryRowLook::textColor() const
{
    if (selected)
        return Theme::text;
    ThemeColor dimmed = Theme::text;
    // Unselected text keeps the text colour at 82 % of its alpha.
    dimmed.alpha *= 0.82;
    return dimmed;
}

ThemeColor HistoryRowLook::background() const
{
    if (selected)
        return Theme::selectedFill;
    if (hover)
        return Theme::hoverFill;
    return Theme::white(0);
}

QString HistoryRowLook::toolTip() const
{
    return locked ? QStringLiteral("Сначала остановите запись") : QStringLiteral("Клик — скопировать и открыть");
}

} // namespace quorvel::ui
