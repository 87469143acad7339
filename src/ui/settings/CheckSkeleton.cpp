/*
 * Paints a pulsing loading placeholder of three rounded white bars whose opacity follows a Pulse
 * that runs only while the widget is shown; each pulse step just schedules a repaint.
 */
#include "ui/settings/CheckSkeleton.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace quorvel::ui {

namespace {

constexpr std::array<double, 3> barFractions{1.0, 0.92, 0.6};

} // namespace

CheckSkeleton::CheckSkeleton(QWidget *parent)
    : QWidget(parent), m_pulse(
                           motion().placeholderBars, [this](double) { update(); }, this)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double CheckSkeleton::barOpacity() const
{
    // Maps the pulse value linearly onto the opacity range: a pulse value of 0.5 gives 0.05 + 0.05
    // × 0.5 = 0.075.
    return dimOpacity + (brightOpacity - dimOpacity) * m_pulse.value();
}

QSize CheckSkeleton::sizeHint() const
{
    // Height is three bars plus the two gaps between them: 3 × 12 + 2 × 11 = 58 px; the 200 px
    // width is only a preference, as the policy expands horizontally.
    return QSize(200, int(barFractions.size()) * barHeight + int(barFractions.size() - 1) * spacing);
}

QSize CheckSkeleton::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void CheckSkeleton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill(Qt::white);
    fill.setAlphaF(float(barOpacity()));
    double y = 0;
    for (const double fraction : barFractions) {
        QPainterPath bar;
        // Each bar's length is its fraction of the current width, so the bars shrink and grow with
        // the widget.
        bar.addRoundedRect(QRectF(0, y, width() * fraction, barHeight), cornerRadius, cornerRadius);
        painter.fillPath(bar, fill);
        y += barHeight + spacing;
    }
}

void CheckSkeleton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starting on show and stopping on hide keeps the pulse from repainting a placeholder that is
    // off screen.
    m_pulse.start();
}

void CheckSkeleton::hideEvent(QHideEvent *event)
{
    m_pulse.stop();
    QWidget::hideEvent(event);
}

} // namespace quorvel::ui
