/*
 * Paints a back-step button for the settings header: a padded, centred title that turns from
 * secondary to the text colour over a rounded hover fill, with the focus ring drawn on the same
 * shape.
 */
#include "ui/settings/Crumb.h"

#include "core/theme/Theme.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel::ui {

Crumb::Crumb(const QString &title, std::function<void()> action, QWidget *parent) : PlainButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setFont(uiFont(12, FontWeight::medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A null action is allowed and makes the click do nothing.
    connect(this, &PlainButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    // Fill and text colour depend on hover, so each hover change schedules a repaint.
    connect(this, &PlainButton::hoverChanged, this, [this] { update(); });
}

QSize Crumb::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Width is the title's advance plus 6 px on each side, rounded up so the text is not clipped;
    // height is the fixed 24.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 2 * paddingX)), height);
}

void Crumb::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (isHovered())
        painter.fillPath(shape, toQColor(Theme::hoverFill));
    painter.setFont(font());
    painter.setPen(toQColor(isHovered() ? Theme::text : Theme::secondary));
    painter.drawText(QRectF(rect()).adjusted(paddingX, 0, -paddingX, 0), Qt::AlignCenter, text());
    paintFocusRing(painter, shape);
}

} // namespace quorvel::ui
