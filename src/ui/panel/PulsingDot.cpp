/*
 * Paints a round accent dot whose diameter follows a pulse animation, from `smallest` up to the
 * full diameter. Each pulse tick schedules a repaint. The pulse starts when the dot is shown and
 * stops when it is hidden.
 */
#include "ui/panel/PulsingDot.h"

#include "core/theme/Theme.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

namespace quorvel::ui {

PulsingDot::PulsingDot(QWidget *parent)
    : QWidget(parent), m_pulse(
                           motion().recordingDot, [this](double) { update(); }, this)
{
    setFixedSize(diameter, diameter);
}

double PulsingDot::scale() const
{
    // A pulse value of 0 gives `smallest`, 1 gives the full size, and 0.5 the midpoint between
    // them.
    return smallest + (1 - smallest) * m_pulse.value();
}

void PulsingDot::showEvent(QShowEvent *event)
{
    m_pulse.start();
    QWidget::showEvent(event);
}

void PulsingDot::hideEvent(QHideEvent *event)
{
    m_pulse.stop();
    QWidget::hideEvent(event);
}

void PulsingDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::accent));
    const double side = diameter * scale();
    const QPointF centre = QRectF(rect()).center();
    // The dot is drawn around the widget's centre, so it shrinks toward the middle.
    painter.drawEllipse(centre, side / 2, side / 2);
}

} // namespace quorvel::ui
