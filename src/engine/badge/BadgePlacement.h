#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace quorvel {

// The badge's size, and where its top-left corner sits relative to the pointer: 16 px to the right,
// its top edge 8 px below the pointer.
inline constexpr QSize badgeSize{170, 26};
inline constexpr QPoint badgeOffset{16, 8};

// The badge's top-left corner for the pointer, kept wholly inside the available geometry of the
// screen under the pointer. Where that geometry is narrower or lower than the badge, the right and
// the top limits win. Without a screen the badge follows the pointer unclamped.
QPoint badgeOrigin(QPoint pointer, const std::optional<QRect> &available);

} // namespace quorvel
