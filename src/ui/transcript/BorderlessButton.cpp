/*
 * Paints a bezel-less title button on top of PlainButton's hover and focus handling; each hover
 * change triggers a repaint, so the colour switch shows at once.
 */
#include "ui/transcript/BorderlessButton.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel::ui {

namespace {
constexpr double padding = 4;
} // namespace

BorderlessButton::BorderlessButton(const QString &title, ThemeColor color, QWidget *parent)
    : PlainButton(parent), m_color(color)
{
    setText(title);
    setAccessibleName(title);
    setFont(uiFont(titleSize));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &PlainButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QSize BorderlessButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Width is the title's advance plus padding on both sides, and height is the line height plus
    // 4; for example, an advance of 60.3 gives ceil(68.3) = 69.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * padding)), int(std::ceil(metrics.height() + 4)));
}

void BorderlessButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const ThemeColor color = isHovered() && isEnabled() ? Theme::text : m_color;
    // Disabled titles are drawn at 40% opacity, and hovering only brightens an enabled button.
    painter.setPen(toQColor(color, isEnabled() ? 1.0 : 0.4));
    painter.drawText(rect(), Qt::AlignCenter, text());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    paintFocusRing(painter, shape);
}

} // namespace quorvel::ui
