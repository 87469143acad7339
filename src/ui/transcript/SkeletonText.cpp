/*
 * Paints the placeholder bars in one fill mixed between two theme fills by the Pulse's value. The
 * pulse runs only between showEvent and hideEvent, and each of its steps repaints the widget.
 */
#include "ui/transcript/SkeletonText.h"

#include "core/theme/Theme.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {
constexpr int barCount = int(std::size(SkeletonText::fractions));
// Four bars: 4 × 12 + 3 × 11 = 81 px, the height both size hints report.
constexpr int barsHeight = barCount * SkeletonText::barHeight + (barCount - 1) * SkeletonText::barSpacing;
} // namespace

SkeletonText::SkeletonText(QWidget *parent)
    : QWidget(parent), m_pulse(motion().placeholderBars, [this](double) { update(); })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize SkeletonText::sizeHint() const
{
    return QSize(200, barsHeight);
}

QSize SkeletonText::minimumSizeHint() const
{
    // No least width: each bar's width is a fraction of whatever width the widget gets.
    return QSize(0, barsHeight);
}

void SkeletonText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pulse.start();
}

void SkeletonText::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_pulse.stop();
}

void SkeletonText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pulse value of 0 gives the hover fill, 1 the selected fill, values between mix the two.
    const QColor fill = mix(toQColor(Theme::hoverFill), toQColor(Theme::selectedFill), m_pulse.value());
    double y = 0;
    for (const double fraction : fractions) {
        QPainterPath bar;
        // Example at 300 px wide: bars 300, 276, 291 and 180 px long, their tops at y 0, 23, 46
        // and 69.
        bar.addRoundedRect(QRectF(0, y, width() * fraction, barHeight), 4, 4);
        painter.fillPath(bar, fill);
        y += barHeight + barSpacing;
    }
}

} // namespace quorvel::ui
