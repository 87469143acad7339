/*
 * Paints a rounded well whose fill follows three flags: active, set by the owner; hover, tracked
 * from hover events; and pressed, set by subclasses. Each change repaints, and paintEvent asks
 * fillColor for the fill.
 */
#include "ui/controls/WellFrame.h"

#include "ui/controls/ControlStyle.h"
#include "ui/kit/ThemeColors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

WellFrame::WellFrame(double cornerRadius, QWidget *parent) : QWidget(parent), m_radius(cornerRadius)
{
    setAttribute(Qt::WA_Hover);
}

void WellFrame::setActive(bool active)
{
    // The well repaints even when the value is unchanged.
    m_active = active;
    update();
}

void WellFrame::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    update();
}

ThemeColor WellFrame::fillColor() const
{
    // A pressed well that is disabled draws as unpressed.
    return style::wellFill(m_active, m_hover, m_pressed && isEnabled());
}

bool WellFrame::event(QEvent *event)
{
    // Hover events reach a disabled widget too, which is what a well wants.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hover = event->type() == QEvent::HoverEnter;
        update();
    }
    return QWidget::event(event);
}

void WellFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, toQColor(fillColor()));
}

} // namespace quorvel::ui
