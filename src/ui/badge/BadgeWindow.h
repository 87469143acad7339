#pragma once

#include "engine/badge/BadgeState.h"
#include "platform/BadgeSurface.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <optional>

class QPropertyAnimation;
class QVariantAnimation;

namespace quorvel {

// The cursor badge's window: a small window above every other that never takes the focus and lets
// every click through to what lies below. With a compositor it is translucent; without one its shape
// is cut to the disc and the pill. It draws the badge's state and follows its changes: the pulsing
// dot, the turning arc, the symbols, and the pill with the mode's title fading from one title to
// the next.
class BadgeWindow final : public QWidget, public BadgeSurface {
    Q_OBJECT
public:
    BadgeWindow(const BadgeState &state, bool translucent);
    ~BadgeWindow() override;

    void show() override;
    void hide() override;
    bool isVisible() const override;
    void move(QPoint topLeft) override;
    void setOpacity(double opacity) override;
    void fadeOut(std::chrono::milliseconds duration) override;
    QPoint pointerPosition() const override;
    std::optional<QRect> availableGeometryAt(QPoint point) const override;

    // Draws the animations as they are `ms` after the symbol came on screen, and keeps them there;
    // for pictures of the badge.
    void freezeAnimationAt(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void appearanceChanged();
    void pillChanged();
    void updateShape();
    static QRegion outlineOf(const QImage &shape);
    void updateTicking();
    qint64 animationMs() const;

    QPointer<const BadgeState> m_state;
    bool m_translucent;
    QElapsedTimer m_shownFor;
    std::optional<qint64> m_frozenAt;
    QTimer m_frames;
    QPropertyAnimation *m_fade;
    QVariantAnimation *m_pillFade;
    std::optional<QString> m_pill;
    std::optional<QString> m_previousPill;
    // Without a compositor: the window's shape in whole pixels, and the pixels along its edge.
    QImage m_shape;
    QRegion m_outline;
};

} // namespace quorvel
