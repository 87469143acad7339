#pragma once

#include "core/theme/Theme.h"

namespace quorvel::ui::style {

// How the shared controls choose their colours from their state. Each is a pure function so that the
// whole table of states can be checked.

// The capsule behind pill buttons and menu buttons: the accent at 0.14 when highlighted (also when
// disabled), the hover fill only for an enabled control under the pointer, else the plain fill.
ThemeColor capsuleFill(bool highlighted, bool hover, bool enabled);
// The same while the button is held down (or its menu is open): a step brighter, only when enabled.
ThemeColor capsuleFill(bool highlighted, bool hover, bool enabled, bool pressed);

// A pill button's symbol and title: the accent when highlighted (also when disabled), else the text
// colour, at 0.4 opacity when disabled.
ThemeColor pillForeground(bool highlighted, bool enabled);

// A well lights up when active or under the pointer; it has no enabled check, so a disabled well
// still lights up under the pointer.
ThemeColor wellFill(bool active, bool hover);

// An icon button's square: the selected fill when active or under the pointer, else nothing.
ThemeColor iconButtonFill(bool active, bool hover);
// The same while the button is held down: a step brighter.
ThemeColor iconButtonFill(bool active, bool hover, bool pressed);

// A well held down or with its menu open: a step brighter than active. Without that, `wellFill`.
ThemeColor wellFill(bool active, bool hover, bool pressed);

// An icon button's symbol: the text colour when active, else the secondary colour; at 0.4 opacity
// while disabled, like every disabled title.
ThemeColor iconButtonForeground(bool active, bool enabled);

// A settings menu's title and chevrons: dimmed to 0.4 while disabled, like every disabled title.
ThemeColor menuTitle(bool enabled);
ThemeColor menuChevrons(bool enabled);

// Opacity of a disabled title or row.
inline constexpr double disabledOpacity = 0.4;
// The accent's opacity in a highlighted capsule.
inline constexpr double highlightFillOpacity = 0.14;
// The accent's opacity in a highlighted capsule held down.
inline constexpr double highlightPressedOpacity = 0.24;
// White at this opacity fills a capsule, icon button or well held down.
inline constexpr double pressedFillOpacity = 0.2;

} // namespace quorvel::ui::style
