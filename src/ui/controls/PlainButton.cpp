/*
 * Gives the shared buttons hover tracking and a focus ring that shows only for keyboard focus.
 * event turns hover enter and leave into a repaint and hoverChanged. The focus handlers note
 * whether the focus came from the keyboard, and subclasses call paintFocusRing from their own
 * paintEvent.
 */
#include "ui/controls/PlainButton.h"

#include "ui/kit/ThemeColors.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {

constexpr double focusRingOpacity = 0.7;

} // namespace

PlainButton::PlainButton(QWidget *parent) : QAbstractButton(parent)
{
    // Without WA_Hover, Qt sends no HoverEnter or HoverLeave events, and isHovered would stay
    // false.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

bool PlainButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        setHover(true);
        break;
    case QEvent::HoverLeave:
        setHover(false);
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void PlainButton::setHover(bool hover)
{
    // Skipping unchanged values avoids a repaint and a duplicate hoverChanged.
    if (hover == m_hover)
        return;
    m_hover = hover;
    update();
    emit hoverChanged(hover);
}

void PlainButton::focusInEvent(QFocusEvent *event)
{
    const auto reason = event->reason();
    // Focus from a mouse click or from window activation leaves the ring hidden.
    m_keyboardFocus =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PlainButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void PlainButton::paintFocusRing(QPainter &painter, const QPainterPath &shape) const
{
    if (!m_keyboardFocus || !hasFocus())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(toQColor(Theme::accent, focusRingOpacity), 1.5));
    painter.drawPath(shape);
    painter.restore();
}

} // namespace quorvel::ui
