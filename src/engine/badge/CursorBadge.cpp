#include "engine/badge/CursorBadge.h"

#include "engine/badge/BadgePlacement.h"

namespace quorvel {

CursorBadge::CursorBadge(SurfaceFactory makeSurface, BadgeTiming timing, QObject *parent)
    : QObject(parent), m_makeSurface(std::move(makeSurface)), m_timing(std::move(timing))
{
    if (!m_timing.timers)
        m_timing.timers = TimerSource::qt();
}

// The follow timer and the surface go before the state they draw.
CursorBadge::~CursorBadge()
{
    m_follow.reset();
    m_surface.reset();
}

void CursorBadge::show(BadgeState::Kind kind)
{
    if (m_state.kind() != kind || !m_surface || !m_surface->isVisible())
        m_state.countAppearance();
    m_state.setKind(kind);
    if (!m_surface)
        m_surface = m_makeSurface(m_state);
    if (!m_surface)
        return;
    updatePosition();
    // Fully opaque at once, also in the middle of a fade-out.
    m_surface->setOpacity(1);
    m_surface->show();
    if (!m_follow)
        m_follow = m_timing.timers->repeat(m_timing.followInterval, [this] { updatePosition(); });
}

void CursorBadge::flash(BadgeState::Kind kind)
{
    show(kind);
    const qint64 appearance = m_state.appearance();
    const auto delay = kind == BadgeState::Kind::error ? m_timing.errorHideDelay : m_timing.hideDelay;
    m_timing.timers->runAfter(delay, this, [this, appearance] { hideIfCurrent(appearance); });
}

void CursorBadge::setLabel(const std::optional<QString> &label)
{
    m_state.setLabel(label);
}

void CursorBadge::hide()
{
    m_follow.reset();
    if (m_surface)
        m_surface->hide();
}

void CursorBadge::updatePosition()
{
    if (!m_surface)
        return;
    const QPoint pointer = m_surface->pointerPosition();
    m_surface->move(badgeOrigin(pointer, m_surface->availableGeometryAt(pointer)));
}

void CursorBadge::hideIfCurrent(qint64 appearance)
{
    if (m_state.appearance() != appearance || !m_surface)
        return;
    m_surface->fadeOut(m_timing.fadeDuration);
    m_timing.timers->runAfter(m_timing.fadeDuration, this, [this, appearance] { endFade(appearance); });
}

// A show of another kind during the fade counted a new appearance and brought the badge back; a show
// of the same kind counted none, so the badge still goes.
void CursorBadge::endFade(qint64 appearance)
{
    if (m_state.appearance() != appearance)
        return;
    hide();
}

} // namespace quorvel
