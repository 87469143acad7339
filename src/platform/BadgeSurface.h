#pragma once

#include <QPoint>
#include <QRect>

#include <chrono>
#include <optional>

namespace quorvel {

// The window of the cursor badge as its logic sees it: a small always-on-top window that never takes
// the focus, with the pointer and the screens around it. Coordinates are the window system's logical
// pixels with y growing downwards. The interface layer implements it; tests use a recording fake.
class BadgeSurface {
public:
    virtual ~BadgeSurface() = default;

    // Puts the window on screen above every other window, without activating it.
    virtual void show() = 0;
    // Takes the window off screen at once.
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // Places the window's top-left corner.
    virtual void move(QPoint topLeft) = 0;
    // Sets the opacity at once, ending a fade that is running.
    virtual void setOpacity(double opacity) = 0;
    // Fades the window to transparent over that time; the window stays shown.
    virtual void fadeOut(std::chrono::milliseconds duration) = 0;

    // Where the pointer is now.
    virtual QPoint pointerPosition() const = 0;
    // The available geometry (without panels and docks) of the first screen whose whole geometry
    // holds the point; none when no screen does.
    virtual std::optional<QRect> availableGeometryAt(QPoint point) const = 0;
};

} // namespace quorvel
