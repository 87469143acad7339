/*
 * Draws a one-pixel line, fixed in thickness across and expanding along its orientation, filled
 * with the theme's separator colour.
 */
#include "ui/panel/Hairline.h"

#include "core/theme/Theme.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

namespace quorvel::ui {

Hairline::Hairline(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    if (orientation == Qt::Vertical) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void Hairline::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), toQColor(Theme::separator));
}

} // namespace quorvel::ui
