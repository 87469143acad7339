/*
 * Paints the text field look from a FieldState: it chooses a fill by state and adds an inset
 * accent ring while the field is enabled and focused.
 */
#include "ui/kit/FieldLook.h"

#include "core/theme/Theme.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui::field {

namespace {

constexpr double focusRingOpacity = 0.7;
constexpr double disabledFillOpacity = 0.5;

} // namespace

void paint(QPainter &painter, const QRectF &rect, FieldState state, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    QColor fill = toQColor(Theme::fieldFill);
    // Disabled wins over hover and focus; hover lightens only an unfocused field, so a focused
    // field keeps the plain fill.
    if (!state.enabled)
        fill = toQColor(Theme::fieldFill, disabledFillOpacity);
    else if (state.hover && !state.focused)
        fill = toQColor(Theme::capsuleFill);
    painter.fillPath(shape, fill);
    if (state.enabled && state.focused) {
        QPainterPath ring;
        // Inset by half of the 1.5 pen width so that the stroke lies wholly inside rect, with the
        // radius shrunk to match.
        ring.addRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75, radius - 0.75);
        painter.strokePath(ring, QPen(toQColor(Theme::accent, focusRingOpacity), 1.5));
    }
    painter.restore();
}

} // namespace quorvel::ui::field
