#pragma once

namespace quorvel::ui::layout {

// Lengths shared by the panel controller, the panel's views and the settings, in logical pixels, so
// that the window's minimum sizes and the columns inside it agree.

// The history sidebar's fixed width; with it open (and no settings) the panel is at least
// mainColumnMinWidth + sidebarWidth + 1 wide.
inline constexpr int sidebarWidth = 232;
// The least width of the dictation column and of the settings' content column: the base of the panel's
// minimum width.
inline constexpr int mainColumnMinWidth = 380;
// The horizontal inset of the panel's text and of the settings pages; the caption editors use 5 less.
inline constexpr int contentInset = 20;
// The same inset under the name the panel's panes and the settings pages use.
inline constexpr int panelInset = contentInset;
// The panel's least height.
inline constexpr int panelMinHeight = 260;

} // namespace quorvel::ui::layout
