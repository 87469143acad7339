/*
 * Draws a one-pixel separator that stretches along its orientation and is fixed across it, filled
 * with the theme's separator colour.
 */
#include "ui/settings/SeparatorLine.h"

#include "core/theme/Theme.h"
#include "ui/kit/ThemeColors.h"

#include <QPainter>

namespace quorvel::ui {

SeparatorLine::SeparatorLine(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void SeparatorLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Theme::separator));
}

} // namespace quorvel::ui
