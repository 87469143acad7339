#pragma once

#include <QRectF>

class QPainter;

namespace quorvel::ui::field {

// The look of every text field: a rounded rectangle (radius 7) in the field fill; a little lighter
// under the pointer; an accent ring while it has the keyboard focus; faded when disabled (its text is
// dimmed by the palette).
struct FieldState {
    bool enabled = true;
    bool hover = false;
    bool focused = false;
};

inline constexpr double cornerRadius = 7;
inline constexpr int height = 28;
// Text inset from the field's sides.
inline constexpr int textInset = 9;

void paint(QPainter &painter, const QRectF &rect, FieldState state, double radius = cornerRadius);

} // namespace quorvel::ui::field
