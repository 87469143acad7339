/*
 * Checks the symbol renderer. Every name the interface uses must exist and draw only in its tint,
 * and small symbols must cover enough pixels at scales 1, 1.5 and 2. Painting must put the pixmap
 * on device pixels one to one, unknown names must give null results, and heavier weights must draw
 * more ink. coverageOf and inkBox measure the drawn images: the first counts non-transparent
 * pixels and checks opaque ones against the tint, the second finds the bounding box of pixels
 * above alpha 64.
 */
#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QImage>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// Every symbol name the interface uses.
const QStringList interfaceSymbols{
    "checkmark",
    "chevron.down",
    "chevron.left",
    "chevron.right",
    "chevron.up.chevron.down",
    "doc.on.clipboard",
    "doc.on.doc",
    "eraser",
    "exclamationmark",
    "exclamationmark.circle",
    "exclamationmark.circle.fill",
    "gearshape",
    "hand.raised",
    "keyboard",
    "macwindow",
    "magnifyingglass",
    "mic",
    "mic.fill",
    "paperplane",
    "person.crop.circle",
    "plus",
    "power",
    "sidebar.left",
    "sparkles",
    "text.alignleft",
    "theatermasks",
    "trash",
    "wand.and.stars",
    "xmark.circle.fill",
};

// covered counts every pixel with nonzero alpha; onlyTint turns false at the first fully opaque
// pixel of another colour.
struct Coverage {
    int covered = 0;
    bool onlyTint = true;
};

Coverage coverageOf(const QPixmap &pixmap, const QColor &tint)
{
    Coverage result;
    // Converted to unpremultiplied ARGB32 so pixelColor returns the drawn colour without division
    // by alpha.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++result.covered;
            // Only fully opaque pixels are compared; partly covered edge pixels are counted but
            // not colour-checked.
            if (pixel.alpha() == 255 && pixel.rgb() != tint.rgb())
                result.onlyTint = false;
        }
    }
    return result;
}

TEST(Symbols, EveryInterfaceSymbolIsDrawnInItsTint)
{
    const QColor tint = toQColor(Theme::accent);
    for (const QString &name : interfaceSymbols) {
        ASSERT_TRUE(symbols::exists(name)) << name.toStdString();
        // Size 13, medium weight, device pixel ratio 2; the pixmap must report that ratio back.
        const QPixmap image = symbols::pixmap(name, 13, FontWeight::medium, tint, 2);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_EQ(image.devicePixelRatio(), 2);
        const Coverage coverage = coverageOf(image, tint);
        // More than 20 covered pixels rules out a symbol that draws almost nothing.
        EXPECT_GT(coverage.covered, 20) << name.toStdString();
        EXPECT_TRUE(coverage.onlyTint) << name.toStdString();
    }
    // All listed names exist, so equal counts mean the renderer knows no name the interface leaves
    // unused.
    EXPECT_EQ(symbols::names().size(), interfaceSymbols.size());
}

// The box of pixels a drawing covers (alpha above a quarter), in device pixels.
QRect inkBox(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    // 64 of 255 is the quarter. Starting from an empty QRect, |= grows the box over each such
    // pixel, and the result stays empty if none qualify.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(Symbols, SmallSymbolsFillTheirBoxLegiblyAtEveryScale)
{
    // The menu buttons' chevrons at the sizes the controls use; at scale 1 they must not shrink to a
    // few pixels (they were 5 x 3 and 4 x 6).
    struct Case {
        const char *name;
        double pixels;
        FontWeight weight;
        QSize atLeastAtScale1;
    };
    // Minimum ink at scale 1, multiplied by the scale and floored. For example, chevron.down at
    // 1.5 needs floor(7 × 1.5) = 10 pixels wide and floor(3 × 1.5) = 4 tall.
    const Case cases[] = {
        {"chevron.down", 8, FontWeight::bold, {7, 3}},
        {"chevron.up.chevron.down", 9, FontWeight::semibold, {6, 9}},
        {"checkmark", 13, FontWeight::medium, {11, 9}},
    };
    for (const Case &c : cases) {
        for (const double scale : {1.0, 1.5, 2.0}) {
            const QPixmap image = symbols::pixmap(QString::fromLatin1(c.name), c.pixels, c.weight, Qt::white, scale);
            const QRect ink = inkBox(image.toImage());
            // The pixmap's width in device pixels is boxSize for the point size times the scale,
            // rounded to the nearest whole pixel.
            EXPECT_EQ(image.width(), std::lround(symbols::boxSize(c.pixels) * scale)) << c.name << " @" << scale;
            EXPECT_GE(ink.width(), std::floor(c.atLeastAtScale1.width() * scale)) << c.name << " @" << scale;
            EXPECT_GE(ink.height(), std::floor(c.atLeastAtScale1.height() * scale)) << c.name << " @" << scale;
        }
    }
}

TEST(Symbols, ArePaintedOneToOneOnWholeDevicePixels)
{
    // Painted at a fractional place on screens of every ratio, the symbol's image lands unscaled on
    // whole device pixels: the painted pixels are the image's pixels, so nothing is blurred.
    for (const double scale : {1.0, 1.5, 2.0}) {
        QImage canvas(QSize(40, 40) * scale, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(scale);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Together with the fractional rectangle this places the symbol off the grid, at (3.6,
            // 6.3) in logical pixels.
            painter.translate(0.3, 0.6);
            symbols::paint(painter, QRectF(3.3, 5.7, 13.1, 12.9), QStringLiteral("chevron.down"), 8, FontWeight::bold,
                           Qt::white);
        }
        const QImage expected =
            symbols::pixmap(QStringLiteral("chevron.down"), 8, FontWeight::bold, Qt::white, scale).toImage();
        const QRect painted = inkBox(canvas);
        const QRect own = inkBox(expected);
        // Equal ink boxes followed by equal pixels inside them show the pixmap was copied without
        // resampling.
        ASSERT_EQ(painted.size(), own.size()) << scale;
        const QImage a = canvas.copy(painted).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage b = expected.copy(own).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << scale << " at " << x << "," << y;
        // Asked for the same place the paint call used, the snapped box must have its left, top
        // and width on whole device pixels under the scale transform.
        const QRectF box = symbols::snappedBox(QRectF(3.6, 6.3, 13.1, 12.9), 8, QTransform::fromScale(scale, scale));
        EXPECT_DOUBLE_EQ(box.left() * scale, std::round(box.left() * scale));
        EXPECT_DOUBLE_EQ(box.top() * scale, std::round(box.top() * scale));
        EXPECT_DOUBLE_EQ(box.width() * scale, std::round(box.width() * scale));
    }
}

TEST(Symbols, AnUnknownNameGivesNothing)
{
    EXPECT_FALSE(symbols::exists(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(symbols::pixmap(QStringLiteral("no.such.symbol"), 13, FontWeight::medium, Qt::white).isNull());
    EXPECT_TRUE(symbols::icon(QStringLiteral("no.such.symbol"), 13, FontWeight::medium, Qt::white).isNull());
    // A known name with the same arguments gives an icon, so the nulls above come from the name
    // alone.
    EXPECT_FALSE(symbols::icon(QStringLiteral("plus"), 13, FontWeight::medium, Qt::white).isNull());
}

TEST(Symbols, HeavierWeightsDrawHeavierStrokes)
{
    // The ink: the sum of the coverage of every pixel.
    const auto covered = [](FontWeight weight) {
        // The plus symbol at size 13 and scale 2, differing only in weight between calls.
        const QImage image = symbols::pixmap(QStringLiteral("plus"), 13, weight, Qt::white, 2)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        long ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y));
        return ink;
    };
    EXPECT_LT(covered(FontWeight::regular), covered(FontWeight::semibold));
    EXPECT_LT(covered(FontWeight::semibold), covered(FontWeight::bold));
}

} // namespace
} // namespace quorvel::ui
