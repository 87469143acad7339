/*
 * Provides the shared pieces of the transcript strips: a fixed square label holding a symbol
 * pixmap, and a strip that paints a 1-px separator along its top edge.
 */
#include "ui/transcript/BarParts.h"

#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace quorvel::ui {

QLabel *symbolLabel(const QString &symbol, double size, FontWeight weight, ThemeColor color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // With no parent to ask, a ratio of 2 is assumed, and the max below means a 1.0 screen still
    // gets a 2x pixmap.
    const double ratio = parent ? parent->devicePixelRatioF() : 2.0;
    label->setPixmap(symbols::pixmap(symbol, size, weight, toQColor(color), std::max(ratio, 2.0)));
    const int side = int(std::ceil(symbols::boxSize(size)));
    label->setFixedSize(side, side);
    label->setScaledContents(true);
    return label;
}

SeparatedStrip::SeparatedStrip(QWidget *parent) : QWidget(parent) {}

void SeparatedStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, 0, width(), 1), toQColor(Theme::separator));
}

} // namespace quorvel::ui
