/*
 * Sizes and draws a key cap label. sizeHint measures the label in the widget's own font plus
 * padding. paintEvent paints the shared key shape over the full rectangle and centres the label on
 * it. setLabel updates the accessible name, the geometry and the painting together.
 */
#include "ui/controls/Keycap.h"

#include "ui/kit/AccessibleRole.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel::ui {

namespace {

constexpr double paddingX = 8;
constexpr double paddingY = 3;
constexpr double radius = 6;

} // namespace

Keycap::Keycap(const QString &label, QWidget *parent) : QWidget(parent)
{
    // The font is set before setLabel because sizeHint depends on it.
    setFont(uiFont(15, FontWeight::semibold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
    setLabel(label);
}

void Keycap::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    // The size follows the label, and with the fixed policy the layout uses the hint exactly, so
    // it must be told to ask again.
    updateGeometry();
    update();
}

QSize Keycap::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // A label advance of 20.3 and a line height of 18 give ceil(36.3) = 37 by ceil(24) = 24.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_label) + 2 * paddingX)),
                 int(std::ceil(metrics.height() + 2 * paddingY)));
}

void paintKeyShape(QPainter &painter, const QRectF &bounds)
{
    // Save and restore keep the antialiasing hint from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, toQColor(Theme::fieldFill));
    // Stroked inside the border: the 1-px line is inset by half its width.
    QPainterPath inner;
    // Insetting by half the pen width keeps the whole 1-px stroke inside the bounds, and the
    // radius shrinks by the same 0.5 to follow the outer curve.
    inner.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(inner, QPen(toQColor(Theme::hairline), 1));
    painter.restore();
}

void Keycap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = QRectF(rect());
    paintKeyShape(painter, bounds);
    painter.setPen(toQColor(Theme::text));
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter, m_label);
}

} // namespace quorvel::ui
