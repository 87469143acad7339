/*
 * Works out the panel's frames as pure rectangle arithmetic, keeping no state between calls. Each
 * rule takes the frame the controller has settled on and, where given, the visible area, and
 * returns the frame to move to, or none. Right and bottom edges are always exclusive. frameText
 * and frameFromText carry a frame to and from the defaults store as four space-separated integers:
 * x, y, width and height.
 */
#include "ui/shell/PanelGeometry.h"

#include "ui/controls/LayoutConstants.h"

#include <QStringList>

#include <algorithm>

namespace quorvel::ui::panelgeometry {

// Edges as numbers, since QRect's right() and bottom() lie one pixel inside the rectangle.
namespace {
int rightOf(const QRect &r)
{
    return r.x() + r.width();
}
int bottomOf(const QRect &r)
{
    return r.y() + r.height();
}
} // namespace

int sidebarPanelWidth()
{
    return layout::mainColumnMinWidth + layout::sidebarWidth + separatorWidth;
}

QSize minimumSize(bool showingSettings, bool sidebarOpen)
{
    int extra = 0;
    if (showingSettings)
        extra = topicColumnWidth + separatorWidth;
    else if (sidebarOpen)
        extra = layout::sidebarWidth + separatorWidth;
    return {layout::mainColumnMinWidth + extra, layout::panelMinHeight};
}

QRect defaultFrame(const QRect &visible, QSize size)
{
    // With visible (0, 25, 1920, 1055) and size 460x380, x is 1920 − 460 − 16 = 1444 and y is 25 +
    // 16 = 41.
    return {rightOf(visible) - size.width() - defaultInset, visible.y() + defaultInset, size.width(), size.height()};
}

QRect sidebarFrame(const QRect &frame, const std::optional<QRect> &visible)
{
    const int needed = sidebarPanelWidth();
    if (frame.width() >= needed)
        return frame;
    int left = rightOf(frame) - needed;
    // Pulling the left edge back in keeps the needed width, so the right edge then moves right by
    // the same amount.
    if (visible && left < visible->x())
        left = visible->x();
    return {left, frame.y(), needed, frame.height()};
}

QRect settingsFrame(const QRect &frame, const std::optional<QRect> &visible)
{
    const int width = std::max(frame.width(), settingsMinimumSize.width());
    const int height = std::max(frame.height(), settingsMinimumSize.height());
    int x = rightOf(frame) - width;
    int y = frame.y();
    if (visible) {
        x = std::max(x, visible->x());
        // Example: frame (1444, 41, 460, 380) in visible (0, 25, 1920, 1055) becomes 640x480 at x
        // 1904 − 640 = 1264; y stays 41, because the cap 1080 − 480 = 600 is larger.
        y = std::min(y, bottomOf(*visible) - height);
    }
    return {x, y, width, height};
}

QRect leavingSettingsFrame(const QRect &frame, QSize remembered)
{
    return {rightOf(frame) - remembered.width(), frame.y(), remembered.width(), remembered.height()};
}

std::optional<QRect> grownFrame(const QRect &frame, int height, const std::optional<QRect> &visible)
{
    if (frame.height() >= height)
        return std::nullopt;
    // A frame at y 600 that asks for 600 in a visible area ending at 1080 gets 480, the room left;
    // the second check returns none when even that is no growth.
    const int target = visible ? std::min(height, bottomOf(*visible) - frame.y()) : height;
    if (frame.height() >= target)
        return std::nullopt;
    return QRect(frame.x(), frame.y(), frame.width(), target);
}

QRect clampedUserFrame(const QRect &before, const QRect &after, QSize minimum)
{
    QRect result = after;
    if (after.width() < minimum.width()) {
        // An edge counts as dragged only when the opposite edge stayed put; when both edges moved,
        // the left edge is kept and the frame grows rightwards.
        const bool leftMoved = after.x() != before.x() && rightOf(after) == rightOf(before);
        result.setWidth(minimum.width());
        if (leftMoved)
            result.moveLeft(rightOf(after) - minimum.width());
    }
    if (after.height() < minimum.height()) {
        const bool topMoved = after.y() != before.y() && bottomOf(after) == bottomOf(before);
        result.setHeight(minimum.height());
        if (topMoved)
            result.moveTop(bottomOf(after) - minimum.height());
    }
    return result;
}

QString frameText(const QRect &frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> frameFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

} // namespace quorvel::ui::panelgeometry
