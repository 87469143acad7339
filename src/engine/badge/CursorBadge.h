#pragma once

#include "engine/badge/BadgeState.h"
#include "engine/badge/TimerSource.h"
#include "platform/BadgeSurface.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

// How long the badge's phases last; tests shorten them or drive a manual timer source.
struct BadgeTiming {
    std::chrono::milliseconds hideDelay{500};
    std::chrono::milliseconds errorHideDelay{1600};
    std::chrono::milliseconds fadeDuration{250};
    // About 1/60 s: the badge follows the pointer at the screen's pace.
    std::chrono::milliseconds followInterval{16};
    // Null: Qt's timers.
    std::shared_ptr<TimerSource> timers;
};

// The small badge that follows the pointer during a quick dictation. It decides what shows, when it
// hides and where it goes; the window itself is a BadgeSurface, made on the first show and kept for
// the badge's life. Main thread only.
class CursorBadge : public QObject {
    Q_OBJECT
public:
    using SurfaceFactory = std::function<std::unique_ptr<BadgeSurface>(BadgeState &state)>;

    explicit CursorBadge(SurfaceFactory makeSurface, BadgeTiming timing = {}, QObject *parent = nullptr);
    ~CursorBadge() override;

    BadgeState &state() { return m_state; }
    const BadgeState &state() const { return m_state; }

    // Shows the badge in that kind until it is hidden. A new kind, or a badge that was not on
    // screen, counts a new appearance; the same kind again keeps it, so its delayed hide still applies.
    void show(BadgeState::Kind kind);
    // Shows the kind, then fades it out after the hide delay (longer for an error) unless the badge
    // was shown anew in the meantime.
    void flash(BadgeState::Kind kind);
    void setLabel(const std::optional<QString> &label);
    // Takes the badge off screen at once, without fading.
    void hide();
    // Moves the badge next to the pointer.
    void updatePosition();
    // Fades the badge out when no newer appearance happened since `appearance`.
    void hideIfCurrent(qint64 appearance);

    // The window, once the first show made it.
    BadgeSurface *surface() const { return m_surface.get(); }
    // Whether the follow timer runs: exactly while the badge is shown or fading.
    bool isFollowing() const { return m_follow != nullptr; }

private:
    void endFade(qint64 appearance);

    SurfaceFactory m_makeSurface;
    BadgeTiming m_timing;
    BadgeState m_state;
    std::unique_ptr<BadgeSurface> m_surface;
    std::unique_ptr<QObject> m_follow;
};

} // namespace quorvel
