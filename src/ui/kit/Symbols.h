#pragma once

#include "ui/kit/Fonts.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QStringList>

class QPainter;
class QRectF;
class QTransform;

namespace quorvel::ui::symbols {

// The interface's symbols, drawn by this project as line art on a 24-unit grid and tinted when they
// are painted. They are named like the design's symbols ("doc.on.doc", "chevron.down", ...); a name
// that is not drawn here gives no symbol and no failure.
bool exists(const QString &name);
QStringList names();

// The side of the square a symbol of that size is drawn in: the glyph itself fills about `pixels`,
// like a font glyph of that size.
double boxSize(double pixels);

// Where `paint` puts the symbol for `rect`: the box of `boxSize(pixels)` rounded to whole device pixels
// and centred on `rect` on whole device pixels, given the painter's device transform.
QRectF snappedBox(const QRectF &rect, double pixels, const QTransform &toDevice);

// Paints the symbol centred in `rect` (snapped, see `snappedBox`), sized `pixels`, its strokes as heavy as `weight`, in `color`.
// Does nothing for an unknown name.
void paint(QPainter &painter, const QRectF &rect, const QString &name, double pixels, FontWeight weight,
           const QColor &color);

// The symbol as an image for the given device pixel ratio, its side `boxSize(pixels)` rounded to whole
// device pixels; null for an unknown name.
QPixmap pixmap(const QString &name, double pixels, FontWeight weight, const QColor &color, double devicePixelRatio = 1);

// The symbol as an icon for menus and tool tips; null for an unknown name.
QIcon icon(const QString &name, double pixels, FontWeight weight, const QColor &color);

} // namespace quorvel::ui::symbols
