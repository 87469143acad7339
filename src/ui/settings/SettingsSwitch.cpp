/*
 * Draws a switch whose knob position follows a Transition from 0 to 1, and turns a click into a
 * request instead of a change. Only setOn changes m_on, the checked state and the transition's
 * target. The transition's callback repaints on each step, and paintEvent reads its current value
 * for the colour and the knob position.
 */
#include "ui/settings/SettingsSwitch.h"

#include "ui/kit/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {

constexpr double knobInset = 2;

} // namespace

// Starts at 0 to match m_on's default of off, so a new switch draws with no slide.
SettingsSwitch::SettingsSwitch(QWidget *parent)
    : PlainButton(parent), m_knob(
                               0, [this](double) { update(); }, this)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Checkable so that accessibility reports its state; the click itself only asks (nextCheckState).
    setCheckable(true);
}

void SettingsSwitch::setOn(bool on)
{
    // An unchanged value returns early, so repeated calls do not restart the slide.
    if (on == m_on)
        return;
    m_on = on;
    setChecked(on);
    m_knob.animateTo(on ? 1 : 0, motion().highlight);
    update();
}

void SettingsSwitch::nextCheckState()
{
    // QAbstractButton calls this on a click instead of toggling; since setChecked is not called
    // here, nothing changes until the owner answers with setOn.
    emit flipRequested(!m_on);
}

QSize SettingsSwitch::sizeHint() const
{
    // One extra pixel around the track keeps the 1-px outline inside the widget: 30×17 asks for
    // 32×19.
    return QSize(trackWidth + 2, trackHeight + 2);
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = isEnabled() ? 1.0 : 0.4;
    const QRectF track((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
    const double t = m_knob.value();
    painter.fillPath(capsule, mix(toQColor(Theme::capsuleHover, opacity), toQColor(Theme::secondary, opacity), t));
    painter.setPen(QPen(toQColor(Theme::hairline, opacity), 1));
    painter.drawPath(capsule);

    // With the 17-high track the knob is 13 across and travels from 2 to 15 past the track's left
    // edge, so at t = 0.5 it sits at 8.5.
    const double knob = track.height() - 2 * knobInset;
    const double left = track.left() + knobInset;
    const double right = track.right() - knobInset - knob;
    const QRectF knobRect(left + (right - left) * t, track.top() + knobInset, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::text, opacity));
    painter.drawEllipse(knobRect);
    paintFocusRing(painter, capsule);
}

} // namespace quorvel::ui
