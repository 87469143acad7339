#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace quorvel::ui {

// What the panel controller asks of the screens; tests give fixed ones.
class PanelScreens {
public:
    virtual ~PanelScreens() = default;
    // The available geometry of every screen, the primary first.
    virtual QList<QRect> availableGeometries() const = 0;
    // The full geometry of every screen.
    virtual QList<QRect> geometries() const = 0;
    virtual QPoint cursorPosition() const = 0;

    // The available geometry of the screen holding most of `frame`; none when it lies on no screen.
    std::optional<QRect> visibleFrameOf(const QRect &frame) const;
    // The available geometry of the screen under the pointer, else of the primary screen.
    std::optional<QRect> visibleFrameUnderPointer() const;
};

// The screens Qt knows.
class QtPanelScreens final : public PanelScreens {
public:
    QList<QRect> availableGeometries() const override;
    QList<QRect> geometries() const override;
    QPoint cursorPosition() const override;
};

} // namespace quorvel::ui
