#pragma once

#include <QCoreApplication>
#include <QHoverEvent>
#include <QWidget>

namespace quorvel::ui::test {

// Moves the pointer onto or off a widget as far as the widget can tell.
inline void hover(QWidget *widget, bool inside)
{
    const QPointF at(2, 2);
    QHoverEvent event(inside ? QEvent::HoverEnter : QEvent::HoverLeave, at, widget->mapToGlobal(at), QPointF(-1, -1));
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace quorvel::ui::test
