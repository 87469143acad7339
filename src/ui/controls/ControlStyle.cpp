#include "ui/controls/ControlStyle.h"

namespace quorvel::ui::style {

namespace {

ThemeColor withOpacity(ThemeColor color, double opacity)
{
    color.alpha *= opacity;
    return color;
}

constexpr ThemeColor clear{0, 0, 0, 0};

} // namespace

ThemeColor capsuleFill(bool highlighted, bool hover, bool enabled)
{
    if (highlighted)
        return withOpacity(Theme::accent, highlightFillOpacity);
    if (hover && enabled)
        return Theme::capsuleHover;
    return Theme::capsuleFill;
}

ThemeColor pillForeground(bool highlighted, bool enabled)
{
    if (highlighted)
        return Theme::accent;
    return enabled ? Theme::text : withOpacity(Theme::text, disabledOpacity);
}

ThemeColor wellFill(bool active, bool hover)
{
    return active || hover ? Theme::wellActive : Theme::fieldFill;
}

ThemeColor iconButtonFill(bool active, bool hover)
{
    return active || hover ? Theme::selectedFill : clear;
}

ThemeColor iconButtonForeground(bool active, bool enabled)
{
    const ThemeColor color = active ? Theme::text : Theme::secondary;
    return enabled ? color : withOpacity(color, disabledOpacity);
}

} // namespace quorvel::ui::style
