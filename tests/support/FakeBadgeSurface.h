#pragma once

#include "platform/BadgeSurface.h"

#include <QList>

#include <optional>

namespace quorvel::test {

// A badge window that only records: where it is, whether it shows, its opacity and its fades. The
// pointer and the screens are set by the test.
class FakeBadgeSurface final : public BadgeSurface {
public:
    void show() override
    {
        m_visible = true;
        ++shows;
    }
    void hide() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }
    void move(QPoint topLeft) override
    {
        position = topLeft;
        ++moves;
    }
    void setOpacity(double value) override
    {
        opacity = value;
        fading = false;
    }
    void fadeOut(std::chrono::milliseconds) override { fading = true; }

    QPoint pointerPosition() const override { return pointer; }
    std::optional<QRect> availableGeometryAt(QPoint point) const override
    {
        for (const auto &[whole, available] : screens)
            if (whole.contains(point))
                return available;
        return std::nullopt;
    }

    QPoint pointer{100, 100};
    // Each screen's whole geometry and its available part, in the system's order.
    QList<std::pair<QRect, QRect>> screens{{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)}};

    std::optional<QPoint> position;
    double opacity = 0;
    bool fading = false;
    int shows = 0;
    int moves = 0;

private:
    bool m_visible = false;
};

} // namespace quorvel::test
