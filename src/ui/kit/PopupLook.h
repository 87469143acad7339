#pragma once

#include <QColor>
#include <QRectF>
#include <QSize>

class QPainter;
class QStyleOptionMenuItem;
class QWidget;

namespace quorvel::ui::popup {

// How the application's menus and tool tips look, whoever builds them: a sheet a little lighter than
// the panel with a hairline edge, rounded when a compositor shows the rounded corners and square with
// the same edge otherwise; items with the theme's selection fill, a check mark for the chosen one,
// disabled items dimmed, section headings, separators and submenu chevrons in the theme's colours.

// The sheet's corner radius when popups are translucent.
inline constexpr double sheetRadius = 8;
// Space between the sheet's edge and its items.
inline constexpr int sheetMargin = 5;

QColor sheetColor();
QColor toolTipColor();

void paintSheet(QPainter &painter, const QRectF &rect, bool rounded);
void paintToolTipSheet(QPainter &painter, const QRectF &rect, bool rounded);

// One item of a menu (also separators and section headings) in `option.rect`.
void paintMenuItem(QPainter &painter, const QStyleOptionMenuItem &option);
// The size of an item whose text (without its shortcut) takes `contents`.
QSize menuItemSize(const QStyleOptionMenuItem &option, QSize contents);

} // namespace quorvel::ui::popup
