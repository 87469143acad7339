/*
 * Maps a control's state flags to a ThemeColor. Each function returns either a theme colour or one
 * scaled by withOpacity. The pressed overloads only decide the pressed colour and otherwise defer
 * to their two- or three-flag versions, so the hover and enabled rules live in one place.
 */
#include "ui/controls/ControlStyle.h"

namespace quorvel::ui::style {

namespace {

ThemeColor withOpacity(ThemeColor color, double opacity)
{
    color.alpha *= opacity;
    return color;
}

constexpr ThemeColor clear{0, 0, 0, 0};
constexpr ThemeColor pressedFill{1, 1, 1, pressedFillOpacity};

} // namespace

ThemeColor capsuleFill(bool highlighted, bool hover, bool enabled)
{
    if (highlighted)
        return withOpacity(Theme::accent, highlightFillOpacity);
    // Highlight is tested first, so it wins over hover, and a disabled highlighted capsule keeps
    // the accent.
    if (hover && enabled)
        return Theme::capsuleHover;
    return Theme::capsuleFill;
}

ThemeColor capsuleFill(bool highlighted, bool hover, bool enabled, bool pressed)
{
    // A disabled control falls back even while held: with highlighted, disabled and pressed all
    // set, the result is the accent at 0.14, not 0.24.
    if (!pressed || !enabled)
        return capsuleFill(highlighted, hover, enabled);
    // Hover is ignored once pressed.
    return highlighted ? withOpacity(Theme::accent, highlightPressedOpacity) : pressedFill;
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

ThemeColor iconButtonFill(bool active, bool hover, bool pressed)
{
    // Pressed wins over active and hover here, with no enabled check.
    return pressed ? pressedFill : iconButtonFill(active, hover);
}

ThemeColor wellFill(bool active, bool hover, bool pressed)
{
    return pressed ? pressedFill : wellFill(active, hover);
}

ThemeColor menuTitle(bool enabled)
{
    return enabled ? Theme::text : withOpacity(Theme::text, disabledOpacity);
}

ThemeColor menuChevrons(bool enabled)
{
    return enabled ? Theme::secondary : withOpacity(Theme::secondary, disabledOpacity);
}

ThemeColor iconButtonForeground(bool active, bool enabled)
{
    // The base colour is chosen first, so dimming applies equally to the active and inactive
    // colours.
    const ThemeColor color = active ? Theme::text : Theme::secondary;
    return enabled ? color : withOpacity(color, disabledOpacity);
}

} // namespace quorvel::ui::style
