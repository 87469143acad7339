/*
 * Turns named symbols from a built-in table of SVG fragments into tinted images that land on whole
 * device pixels. pixmap looks up a fragment and wraps it with svgOf into a 24-unit SVG whose
 * stroke width follows the font weight. It renders that at a side rounded to whole device pixels,
 * tints it and caches it in QPixmapCache under a key built from every input. paint takes the
 * device scale from the painter, asks pixmap for an image at that scale and places it with
 * snappedBox. icon gathers pixmaps at several ratios, and an unknown name gives null results and
 * draws nothing.
 */
#include "ui/kit/Symbols.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace quorvel::ui::symbols {

namespace {

// Every symbol is SVG body on a 24 x 24 grid: "S" elements are stroked, "F" elements filled. The
// stroke width stands in for the font weight, so it is inserted when the symbol is drawn.
struct Drawing {
    // Either string may be empty: an entry given one string is all stroke, and one whose first
    // string is empty is all fill.
    const char *stroked = "";
    const char *filled = "";
};

const QHash<QString, Drawing> &drawings()
{
    // A function-local static, so the hash is filled once on first use. To add a symbol, write its
    // stroked elements without stroke attributes, because svgOf supplies colour, width, caps and
    // joins.
    static const QHash<QString, Drawing> table{
        {QStringLiteral("checkmark"), {R"(<path d="M3.5 12.5 L9.2 18.2 L20.5 5.8"/>)"}},
        {QStringLiteral("chevron.down"), {R"(<path d="M3.5 7.8 L12 16.2 L20.5 7.8"/>)"}},
        {QStringLiteral("chevron.left"), {R"(<path d="M16.2 3.5 L7.8 12 L16.2 20.5"/>)"}},
        {QStringLiteral("chevron.right"), {R"(<path d="M7.8 3.5 L16.2 12 L7.8 20.5"/>)"}},
        {QStringLiteral("chevron.up.chevron.down"),
         {R"(<path d="M5 8.8 L12 2.2 L19 8.8 M5 15.2 L12 21.8 L19 15.2"/>)"}},
        {QStringLiteral("doc.on.doc"),
         {R"(<path d="M15.5 6.5 V5 A2 2 0 0 0 13.5 3 H6 A2 2 0 0 0 4 5 V15 A2 2 0 0 0 6 17 H8"/>)"
          R"(<rect x="8.5" y="7" width="11.5" height="14" rx="2"/>)"}},
        {QStringLiteral("doc.on.clipboard"),
         {R"(<path d="M9 4.5 H7 A2 2 0 0 0 5 6.5 V19 A2 2 0 0 0 7 21 H17 A2 2 0 0 0 19 19 V6.5 A2 2 0 0 0 17 4.5 H15"/>)"
          R"(<rect x="9" y="2.8" width="6" height="3.6" rx="1"/><path d="M9 11.5 H15 M9 15.5 H13"/>)"}},
        {QStringLiteral("eraser"),
         {R"(<path d="M8.5 20 H20 M4.9 14.1 L13.4 5.6 A2 2 0 0 1 16.2 5.6 L19.4 8.8 A2 2 0 0 1 19.4 11.6 L11 20 H8.5)"
          R"( L4.9 16.4 A1.6 1.6 0 0 1 4.9 14.1 Z M9.3 9.7 L15.3 15.7"/>)"}},
        {QStringLiteral("exclamationmark"), {R"(<path d="M12 4 V14"/>)", R"(<circle cx="12" cy="19.3" r="1.6"/>)"}},
        {QStringLiteral("exclamationmark.circle"),
         {R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.2 V12.8"/>)", R"(<circle cx="12" cy="16.4" r="1.2"/>)"}},
        {QStringLiteral("exclamationmark.circle.fill"),
         {"", R"(<path fill-rule="evenodd" d="M12 2.5 A9.5 9.5 0 1 1 11.99 2.5 Z M11 6.8 H13 V13.2 H11 Z)"
              R"( M12 15.2 A1.3 1.3 0 1 1 11.99 15.2 Z"/>)"}},
        {QStringLiteral("gearshape"),
         {R"(<path d="M19.12 10.41 L21.51 10.66 L21.51 13.34 L19.12 13.59 L18.16 15.91 L19.67 17.77 L17.77 19.67)"
          R"( L15.91 18.16 L13.59 19.12 L13.34 21.51 L10.66 21.51 L10.41 19.12 L8.09 18.16 L6.23 19.67 L4.33 17.77)"
          R"( L5.84 15.91 L4.88 13.59 L2.49 13.34 L2.49 10.66 L4.88 10.41 L5.84 8.09 L4.33 6.23 L6.23 4.33 L8.09 5.84)"
          R"( L10.41 4.88 L10.66 2.49 L13.34 2.49 L13.59 4.88 L15.91 5.84 L17.77 4.33 L19.67 6.23 L18.16 8.09 Z"/>)"
          R"(<circle cx="12" cy="12" r="3.2"/>)"}},
        {QStringLiteral("hand.raised"),
         {R"(<path d="M8 13.5 V6.5 A1.5 1.5 0 0 1 11 6.5 V11 M11 11 V4.5 A1.5 1.5 0 0 1 14 4.5 V11 M14 11 V5.5)"
          R"( A1.5 1.5 0 0 1 17 5.5 V12 M17 12 V8.5 A1.5 1.5 0 0 1 20 8.5 V14 C20 18 17 21 13 21 H12.5)"
          R"( C10 21 8.5 19.8 7.3 18 L4.4 13.8 A1.5 1.5 0 0 1 6.8 12 L8 13.5"/>)"}},
        {QStringLiteral("keyboard"),
         {R"(<rect x="2.5" y="6" width="19" height="12.5" rx="2.2"/>)"
          R"(<path d="M6 10 H6.01 M9.3 10 H9.31 M12.6 10 H12.61 M15.9 10 H15.91 M18 10 H18.01)"
          R"( M7.6 13 H7.61 M11 13 H11.01 M14.4 13 H14.41 M8.5 15.8 H15.5"/>)"}},
        {QStringLiteral("macwindow"),
         {R"(<rect x="3" y="4.5" width="18" height="15" rx="2.2"/><path d="M3 8.8 H21"/>)"}},
        {QStringLiteral("magnifyingglass"),
         {R"(<circle cx="10.5" cy="10.5" r="6.2"/><path d="M15.2 15.2 L20.5 20.5"/>)"}},
        {QStringLiteral("mic"),
         {R"(<rect x="9" y="2.8" width="6" height="11.4" rx="3"/><path d="M5.8 11 A6.2 6.2 0 0 0 18.2 11 M12 17.3 V21)"
          R"( M9 21 H15"/>)"}},
        {QStringLiteral("mic.fill"),
         {R"(<path d="M5.8 11 A6.2 6.2 0 0 0 18.2 11 M12 17.3 V21 M9 21 H15"/>)",
          R"(<rect x="8.6" y="2.4" width="6.8" height="12.2" rx="3.4"/>)"}},
        {QStringLiteral("paperplane"), {R"(<path d="M21 3 L3 10.4 L10.2 13.8 L13.6 21 Z M10.2 13.8 L21 3"/>)"}},
        {QStringLiteral("person.crop.circle"),
         {R"(<circle cx="12" cy="12" r="9"/><circle cx="12" cy="10" r="3.2"/>)"
          R"(<path d="M6.3 18.3 C7.6 16.2 9.6 15.1 12 15.1 C14.4 15.1 16.4 16.2 17.7 18.3"/>)"}},
        {QStringLiteral("plus"), {R"(<path d="M12 3.5 V20.5 M3.5 12 H20.5"/>)"}},
        {QStringLiteral("power"), {R"(<path d="M7.6 6.4 A7.6 7.6 0 1 0 16.4 6.4 M12 3 V12"/>)"}},
        {QStringLiteral("sidebar.left"),
         {R"(<rect x="3" y="4.5" width="18" height="15" rx="2.2"/><path d="M9.3 4.5 V19.5 M5.4 8.2 H7 M5.4 11 H7"/>)"}},
        {QStringLiteral("sparkles"),
         {"", R"(<path d="M10 5 C10.6 10.6 12.4 12.4 18 13 C12.4 13.6 10.6 15.4 10 21 C9.4 15.4 7.6 13.6 2 13)"
              R"( C7.6 12.4 9.4 10.6 10 5 Z M18 2.5 C18.3 4.8 19.2 5.7 21.5 6 C19.2 6.3 18.3 7.2 18 9.5)"
              R"( C17.7 7.2 16.8 6.3 14.5 6 C16.8 5.7 17.7 4.8 18 2.5 Z"/>)"}},
        {QStringLiteral("text.alignleft"), {R"(<path d="M4 6 H20 M4 10 H14 M4 14 H20 M4 18 H12"/>)"}},
        // Two masks that read at 13 px: the front one filled with its eyes and smile cut out, the one
        // behind only outlined with its frown; thin strokes for the eyes would vanish at that size.
        {QStringLiteral("theatermasks"),
         {R"(<path d="M10.5 3.2 C14.2 4.6 17.8 4.6 21.5 3.2 V9.6 C21.5 13.2 19.4 15.6 16.6 16)"
          R"( M16 11.8 C17 10.8 18.7 10.8 19.7 11.8"/>)",
          R"(<path fill-rule="evenodd" d="M2.5 7.8 C6 9.2 10.5 9.2 14 7.8 V14.4 C14 18.4 11.5 21.2 8.25 21.2)"
          R"( C5 21.2 2.5 18.4 2.5 14.4 Z M4.2 12.4 A1.55 1.25 0 1 0 7.3 12.4 A1.55 1.25 0 1 0 4.2 12.4 Z)"
          R"( M9.2 12.4 A1.55 1.25 0 1 0 12.3 12.4 A1.55 1.25 0 1 0 9.2 12.4 Z M5 15.4 C6.2 18.6 10.3 18.6 11.5 15.4)"
          R"( Z"/>)"}},
        {QStringLiteral("trash"),
         {R"(<path d="M4 6.5 H20 M9 6.5 V4.3 H15 V6.5 M6 6.5 L7 19.5 A1.6 1.6 0 0 0 8.6 21 H15.4 A1.6 1.6 0 0 0 17 19.5)"
          R"( L18 6.5 M10 10.3 V17 M14 10.3 V17"/>)"}},
        {QStringLiteral("wand.and.stars"),
         {R"(<path d="M3.5 20.5 L14.5 9.5 M12.8 11.2 L15.8 14.2"/>)",
          R"(<path d="M17.5 2 C17.7 3.6 18.4 4.3 20 4.5 C18.4 4.7 17.7 5.4 17.5 7 C17.3 5.4 16.6 4.7 15 4.5)"
          R"( C16.6 4.3 17.3 3.6 17.5 2 Z M8.5 3 C8.65 4.1 9.1 4.6 10.2 4.7 C9.1 4.8 8.65 5.3 8.5 6.4)"
          R"( C8.35 5.3 7.9 4.8 6.8 4.7 C7.9 4.6 8.35 4.1 8.5 3 Z M20 10.5 C20.15 11.6 20.6 12.1 21.7 12.2)"
          R"( C20.6 12.3 20.15 12.8 20 13.9 C19.85 12.8 19.4 12.3 18.3 12.2 C19.4 12.1 19.85 11.6 20 10.5 Z"/>)"}},
        {QStringLiteral("xmark.circle.fill"),
         // The cross is cut long and wide enough to read as a cross at 11 px (strokes of about 1.5 px).
         {"", R"(<path fill-rule="evenodd" d="M12 1.5 A10.5 10.5 0 1 1 11.99 1.5 Z M18 16.1 L16.1 18 L12 13.9)"
              R"( L7.9 18 L6 16.1 L10.1 12 L6 7.9 L7.9 6 L12 10.1 L16.1 6 L18 7.9 L13.9 12 Z"/>)"}},
    };
    return table;
}

// Stroke widths on the 24-unit grid that look like the font's weights at the sizes the interface uses.
double strokeWidth(FontWeight weight)
{
    // Widths are in grid units, so the pixel width scales with the box: a 12-px semibold symbol
    // has a 14-px box at ratio 1, and 2.3 x 14 / 24 gives a stroke of about 1.34 px.
    switch (weight) {
    case FontWeight::regular:
        return 1.7;
    case FontWeight::medium:
        return 2.0;
    case FontWeight::semibold:
        return 2.3;
    case FontWeight::bold:
        return 2.7;
    }
    // Reached only for a value outside the four named weights, which then draw at medium's width.
    return 2.0;
}

QByteArray svgOf(const Drawing &drawing, FontWeight weight)
{
    // Stroked elements go in a group with no fill and round caps and joins, and filled elements in
    // a group with no stroke. Both groups are black because pixmap replaces the colour afterwards.
    // %1 takes the stroke width, and %2 and %3 take the two fragments.
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                          R"(<g fill="none" stroke="#000" stroke-width="%1" stroke-linecap="round")"
                          R"( stroke-linejoin="round">%2</g><g fill="#000" stroke="none">%3</g></svg>)")
        .arg(strokeWidth(weight))
        .arg(QString::fromUtf8(drawing.stroked), QString::fromUtf8(drawing.filled))
        .toUtf8();
}

} // namespace

bool exists(const QString &name)
{
    return drawings().contains(name);
}

QStringList names()
{
    // Sorted because QHash returns its keys in no fixed order.
    QStringList all = drawings().keys();
    all.sort();
    return all;
}

double boxSize(double pixels)
{
    // The box is 20 % larger than the requested size, so the drawing on its 24-unit grid fills
    // about that size; 10 px gives a box of 12.
    return pixels * 1.2;
}

namespace {

int deviceSide(double pixels, double scale)
{
    // Never less than one device pixel; 11 px at ratio 1.5 gives 13.2 x 1.5 = 19.8, rounded to 20.
    return std::max(1, int(std::lround(boxSize(pixels) * scale)));
}

} // namespace

QRectF snappedBox(const QRectF &rect, double pixels, const QTransform &toDevice)
{
    // The length of the mapped x axis, that is, device units per logical unit, covering the screen
    // ratio as well as any scaling or rotation by the painter.
    const double scale = std::hypot(toDevice.m11(), toDevice.m12());
    const int side = deviceSide(pixels, scale);
    const QPointF centre = toDevice.map(rect.center());
    // The corner is rounded rather than the centre, so the box keeps exactly `side` device pixels;
    // a centre x of 10.3 with side 14 gives a corner at round(3.3) = 3.
    const QPointF corner(std::round(centre.x() - side / 2.0), std::round(centre.y() - side / 2.0));
    // Mapped back to the painter's logical coordinates, which drawPixmap expects.
    const QTransform back = toDevice.inverted();
    return QRectF(back.map(corner), back.map(corner + QPointF(side, side)));
}

QPixmap pixmap(const QString &name, double pixels, FontWeight weight, const QColor &color, double devicePixelRatio)
{
    const auto found = drawings().constFind(name);
    if (found == drawings().constEnd())
        return {};
    // The key holds every input that changes the image. The colour goes in as 32-bit ARGB, so
    // colours that round to the same 8-bit value share one entry.
    const QString key = QStringLiteral("quorvel-symbol:%1:%2:%3:%4:%5")
                            .arg(name)
                            .arg(pixels)
                            .arg(int(weight))
                            .arg(color.rgba64().toArgb32())
                            .arg(devicePixelRatio);
    QPixmap cached;
    // QPixmapCache may evict entries, so a miss just renders the image again.
    if (QPixmapCache::find(key, &cached))
        return cached;
    const int side = deviceSide(pixels, devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so after tinting only the drawing's coverage carries colour.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(svgOf(*found, weight));
        // The renderer maps the 24-unit viewBox onto the whole side.
        renderer.render(&painter, QRectF(0, 0, side, side));
        // Tinting: the drawing's coverage keeps the colour, nothing else.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // With SourceIn each pixel keeps its coverage times the colour's alpha and takes the
        // colour, so a half-covered edge pixel comes out as the colour at half opacity.
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    // Tags the image with its ratio, so Qt treats the 20 device pixels drawn at 1.5 as about 13.3
    // logical pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, double pixels, FontWeight weight,
           const QColor &color)
{
    // Drawn 1:1 onto whole device pixels: an image stretched into a fractional rectangle blurs a
    // symbol that is only a few pixels wide. The device scale includes the screen's ratio and any
    // scaling of the painter.
    const QTransform toDevice = painter.deviceTransform();
    const double scale = std::hypot(toDevice.m11(), toDevice.m12());
    // Rendered at the same scale that snappedBox uses, so the image's pixel count matches the box
    // in device pixels.
    QPixmap image = pixmap(name, pixels, weight, color, scale);
    if (image.isNull())
        return;
    const QRectF box = snappedBox(rect, pixels, toDevice);
    painter.save();
    // Smooth filtering is off because image and box have the same size in device pixels, so no
    // resampling is needed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(box, image, QRectF(image.rect()));
    painter.restore();
}

QIcon icon(const QString &name, double pixels, FontWeight weight, const QColor &color)
{
    if (!exists(name))
        return {};
    // One image per common screen ratio, so a menu picks one it can draw 1:1.
    QIcon result;
    // qApp is null before an application object exists, hence the fallback to 1.
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // Images at 1, 1.5 and 2 are always added, plus one at the running screen's ratio when it is
    // none of these; a ratio of 1.25 adds a fourth.
    for (const double each : {1.0, 1.5, 2.0})
        result.addPixmap(pixmap(name, pixels, weight, color, each));
    if (ratio != 1.0 && ratio != 1.5 && ratio != 2.0)
        result.addPixmap(pixmap(name, pixels, weight, color, ratio));
    return result;
}

} // namespace quorvel::ui::symbols
