#include "engine/badge/BadgePlacement.h"

#include <algorithm>

namespace quorvel {

QPoint badgeOrigin(QPoint pointer, const std::optional<QRect> &available)
{
    QPoint origin = pointer + badgeOffset;
    if (!available)
        return origin;
    const QRect &frame = *available;
    // QRect's right() and bottom() are the last pixel inside; the limits are the first pixel outside.
    const int rightLimit = frame.x() + frame.width() - badgeSize.width();
    const int bottomLimit = frame.y() + frame.height() - badgeSize.height();
    origin.setX(std::min(rightLimit, std::max(origin.x(), frame.x())));
    origin.setY(std::max(frame.y(), std::min(origin.y(), bottomLimit)));
    return origin;
}

} // namespace quorvel
