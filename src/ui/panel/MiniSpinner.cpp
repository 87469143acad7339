/*
 * Draws a small accent spinner: a faint full ring under a 100-degree accent arc that rotates. A
 * looping animation runs from 0 to 360 over 1000 ms, writes each value into m_angle and schedules
 * a repaint. It is started on show and stopped on hide, so a hidden spinner does not keep ticking.
 */
#include "ui/panel/MiniSpinner.h"

#include "core/theme/Theme.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

namespace quorvel::ui {

MiniSpinner::MiniSpinner(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(360.0);
    m_turn.setDuration(1000);
    // A loop count of -1 repeats until stop() is called from hideEvent.
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void MiniSpinner::showEvent(QShowEvent *event)
{
    m_turn.start();
    QWidget::showEvent(event);
}

void MiniSpinner::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void MiniSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = 1.6;
    // Both rings are inset by the stroke width, so the pen stays inside the 12-px square and is
    // not clipped.
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen track(toQColor(Theme::accent, 0.25), stroke);
    painter.setPen(track);
    painter.drawEllipse(ring);
    QPen arc(toQColor(Theme::accent), stroke, Qt::SolidLine, Qt::RoundCap);
    // At m_angle 0 the arc starts at the top (90·16 = 1440) and spans 100° clockwise. At m_angle
    // 90 it starts at three o'clock.
    painter.setPen(arc);
    // Qt counts angles counter-clockwise in sixteenths of a degree; the arc turns clockwise.
    painter.drawArc(ring, int((90 - m_angle) * 16), -100 * 16);
}

} // namespace quorvel::ui
