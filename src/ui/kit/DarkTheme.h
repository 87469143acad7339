#pragma once

#include <QPalette>

namespace quorvel::ui {

// The dark palette of every window of the application (panel, menus, tool tips), built from the
// theme's colours. Disabled text is the enabled colour at 40 % opacity, as the controls draw it.
QPalette darkPalette();

// The palette of menus: an opaque dark sheet (menus have no blur to sit on) with the theme's text and
// a quiet highlight.
QPalette menuPalette();

// Fusion (through InterfaceStyle) with the dark palette, the interface font, dark menus and tool tips, for the whole
// application. Call once after the QApplication exists.
void applyDarkTheme();

} // namespace quorvel::ui
