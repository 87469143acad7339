#pragma once

#include <QRect>
#include <QSize>

#include <optional>

namespace quorvel::ui::panelgeometry {

// The panel's frame rules as pure functions of the frame and the visible area (the available geometry)
// of the panel's screen, in Qt's global coordinates (y grows downwards). `visible` is absent when the
// panel lies on no screen: nothing is then clamped.

inline constexpr QSize defaultSize{460, 380};
inline constexpr QSize settingsMinimumSize{640, 480};
inline constexpr int defaultInset = 16;
// The hairline beside the sidebar or the topic column.
inline constexpr int separatorWidth = 1;
// The settings' topic column.
inline constexpr int topicColumnWidth = 188;
// The width the open history sidebar needs: main column, sidebar and hairline.
int sidebarPanelWidth();

// The least size the user may resize the panel to for what it shows.
QSize minimumSize(bool showingSettings, bool sidebarOpen);

// A new panel of `size` at the top right of `visible`, `defaultInset` in from both edges.
QRect defaultFrame(const QRect &visible, QSize size);

// Widened leftwards to the sidebar's width (right edge fixed), the left edge kept inside `visible`;
// the frame itself when it is wide enough.
QRect sidebarFrame(const QRect &frame, const std::optional<QRect> &visible);

// Entering the settings: at least `settingsMinimumSize`, the top-right corner fixed, then pushed right
// and up only as far as needed to keep the left and bottom edges inside `visible`.
QRect settingsFrame(const QRect &frame, const std::optional<QRect> &visible);

// Leaving the settings: the remembered size at the current top-right corner.
QRect leavingSettingsFrame(const QRect &frame, QSize remembered);

// Grown downwards (top edge fixed) to `height`, never past the bottom of `visible` and never shrunk;
// none when nothing changes.
std::optional<QRect> grownFrame(const QRect &frame, int height, const std::optional<QRect> &visible);

// Clamps a size the user resized to up to `minimum`, keeping the edges the user did not drag: the
// right edge when the left one moved, the bottom edge when the top one moved.
QRect clampedUserFrame(const QRect &before, const QRect &after, QSize minimum);

// The saved frame's text form and back; none for text that is not a frame of positive size.
QString frameText(const QRect &frame);
std::optional<QRect> frameFromText(const QString &text);

} // namespace quorvel::ui::panelgeometry
