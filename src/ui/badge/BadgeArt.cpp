/*
 * Draws the cursor badge's two parts and computes the animation values they use. The two parts are
 * a round disc holding a state symbol and a capsule pill holding a title. paintDisc and paintPill
 * both go through paintPlate. It fills the shape in the theme background and, only when a shadow
 * is asked for, adds the shadow and a 1 px rail-coloured edge. The disc's symbol is a dot scaled
 * by pulseAt, an arc turned by spinAt, or a tinted SVG icon from the compiled-in resources.
 */
#include "ui/badge/BadgeArt.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>
#include <numbers>

// Q_INIT_RESOURCE cannot be used inside a namespace, so registering the badge resources sits in
// this file-scope function.
static void initBadgeResources()
{
    Q_INIT_RESOURCE(badge);
}

namespace quorvel::badge_art {

namespace {

using Kind = BadgeState::Kind;

constexpr double shadowAlpha = 0.35;

// A soft shadow under a shape: a few widening, fading copies, one pixel down.
void paintShadow(QPainter &painter, const QPainterPath &shape)
{
    painter.save();
    painter.translate(0, 1);
    painter.setPen(Qt::NoPen);
    // Rings of width 6, 4 and 2 reach 3, 2 and 1 px beyond the shape; each is united with the
    // shape and painted at a quarter of shadowAlpha, so the layers stack and the shadow darkens
    // toward the shape.
    for (int ring = 3; ring >= 1; --ring) {
        QPainterPathStroker stroker;
        stroker.setWidth(ring * 2);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(shadowAlpha / 4)));
        painter.drawPath(stroker.createStroke(shape).united(shape));
    }
    painter.restore();
}

// A shape filled with the badge's background, its edge drawn 1 px wide just inside it in the rail colour.
void paintPlate(QPainter &painter, const QPainterPath &shape, const QPainterPath &edge, bool shadow)
{
    if (shadow)
        paintShadow(painter, shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(Theme::background, fillAlpha));
    painter.drawPath(shape);
    // Without a compositor (no shadow either) the window draws the edge along its cut shape itself.
    if (!shadow)
        return;
    // The edge path is inset by half a pixel, so a 1 px pen lies wholly inside the filled shape.
    painter.setPen(QPen(color(Theme::rail), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
}

// An icon of the project's resources, drawn in one colour.
QImage tintedIcon(const QString &name, const QColor &tint, QSizeF size, qreal ratio)
{
    initBadgeResources();
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer renderer(QStringLiteral(":/badge/icons/%1.svg").arg(name));
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    // SourceIn keeps the alpha the SVG rendered and replaces its colour with the tint, turning any
    // icon into a one-colour silhouette.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), tint);
    return image;
}

void paintIcon(QPainter &painter, const QString &name, const QColor &tint, double size)
{
    // Centred in the disc: a 13 px icon in the 26 px disc starts at 6.5, 6.5.
    const QRectF box((discSize - size) / 2, (discSize - size) / 2, size, size);
    painter.drawImage(box, tintedIcon(name, tint, box.size(), painter.device()->devicePixelRatioF()));
}

void paintSymbol(QPainter &painter, Kind kind, double pulse, double spin)
{
    const QPointF centre(discSize / 2, discSize / 2);
    switch (kind) {
    case Kind::recording: {
        const double radius = 4.5 * pulse;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(Theme::accent));
        painter.drawEllipse(centre, radius, radius);
        break;
    }
    case Kind::processing: {
        painter.save();
        painter.translate(centre);
        painter.rotate(spin);
        QPen pen(color(Theme::accent), 2, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // From the top, clockwise, 70 % of the circle.
        painter.drawArc(QRectF(-5, -5, 10, 10), 90 * 16, int(-0.7 * 360 * 16));
        painter.restore();
        break;
    }
    case Kind::done:
        paintIcon(painter, QStringLiteral("checkmark"), color(Theme::accent), 13);
        break;
    case Kind::copied:
        paintIcon(painter, QStringLiteral("doc.on.clipboard"), color(Theme::accent), 13);
        break;
    case Kind::error:
        paintIcon(painter, QStringLiteral("exclamationmark"), color(Theme::error), 14);
        break;
    }
}

} // namespace

QColor color(const ThemeColor &c, double alphaFactor)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha * alphaFactor));
}

QFont pillFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

QRectF pillRect(const QString &title, const QFont &font, double width)
{
    // The pill starts after the disc and the gap, at x = 32, and is centred on the disc's height
    // at y = 2; its width is the text plus 8 px each side, capped by what remains of `width`, so a
    // 60 px title in a 200 px window gives 76.
    const double left = discSize + spacing;
    const double textWidth = QFontMetricsF(font).horizontalAdvance(title);
    const double pillWidth = std::min(textWidth + 2 * pillPadding, width - left);
    return QRectF(left, (discSize - pillHeight) / 2, pillWidth, pillHeight);
}

void paintDisc(QPainter &painter, Kind kind, double pulse, double spin, bool shadow)
{
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, discSize, discSize));
    QPainterPath edge;
    edge.addEllipse(QRectF(0.5, 0.5, discSize - 1, discSize - 1));
    paintPlate(painter, disc, edge, shadow);
    paintSymbol(painter, kind, pulse, spin);
}

void paintPill(QPainter &painter, const QString &title, const QFont &font, double width, double opacity, bool shadow)
{
    if (opacity <= 0)
        return;
    const QRectF rect = pillRect(title, font, width);
    const double radius = rect.height() / 2;
    painter.save();
    painter.setOpacity(opacity);
    QPainterPath capsule;
    capsule.addRoundedRect(rect, radius, radius);
    QPainterPath edge;
    edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    paintPlate(painter, capsule, edge, shadow);
    painter.setFont(font);
    painter.setPen(color(Theme::text));
    const QRectF textRect = rect.adjusted(pillPadding, 0, -pillPadding, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(title, Qt::ElideRight, textRect.width()));
    painter.restore();
}

double pulseAt(qint64 ms)
{
    constexpr qint64 half = 900;
    const qint64 phase = ms % (2 * half);
    // A triangle wave over 1.8 s, eased by a half cosine: at 450 ms x is 0.5 and the result 0.85,
    // at 900 ms it is 1.0, at 1800 ms back to 0.7.
    const double x = phase <= half ? double(phase) / half : double(2 * half - phase) / half;
    const double eased = (1 - std::cos(std::numbers::pi * x)) / 2;
    return 0.7 + 0.3 * eased;
}

double spinAt(qint64 ms)
{
    // At 200 ms the arc has turned 90 degrees.
    return 360.0 * double(ms % 800) / 800.0;
}

} // namespace quorvel::badge_art
