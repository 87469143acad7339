/*
 * Checks that the theme's colour constants turn into QColor values with exact opacity, that `mix`
 * interpolates between two colours, and that the dark palette and menu palette carry the expected
 * roles. It also checks that `uiFont` sizes are fractional logical pixels and that each weight
 * resolves to a real face covering Cyrillic. It checks that `TabularDigits` gives every digit one
 * width and that `ExactText` renders half sizes between the whole sizes around them. The palette
 * and font tests also assert application-wide state (a QProxyStyle over Fusion, the application
 * font family), so the theme must be installed before these tests run.
 */
#include "ui/kit/DarkTheme.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel::ui {
namespace {

TEST(ThemeColors, KeepTheirOpacityExactly)
{
    // Pairs a theme colour with the alpha fraction it must convert to.
    struct Case {
        ThemeColor color;
        double alpha;
    };
    for (const Case &c : {Case{Theme::separator, 0.08}, Case{Theme::fieldFill, 0.06}, Case{Theme::wellActive, 0.12},
                          Case{Theme::capsuleFill, 0.09}, Case{Theme::capsuleHover, 0.14}, Case{Theme::hoverFill, 0.05},
                          Case{Theme::hairline, 0.16}, Case{Theme::text, 1.0}}) {
        const QColor color = toQColor(c.color);
        // The 1e-4 tolerance is finer than one 8-bit step (1/255 ≈ 0.0039), so these checks pass
        // only because QColor keeps 16 bits per channel (1/65535 ≈ 1.5e-5).
        EXPECT_NEAR(color.alphaF(), c.alpha, 1e-4);
        // Red is compared with the constant's own component, so the conversion must keep
        // components as 0..1 fractions rather than rescale them.
        EXPECT_NEAR(color.redF(), c.color.red, 1e-4);
    }
    // The second argument replaces the colour's alpha, so the accent at selectionAlpha must come
    // out at exactly 0.32.
    EXPECT_NEAR(toQColor(Theme::accent, Theme::selectionAlpha).alphaF(), 0.32, 1e-4);
    EXPECT_NEAR(toQColor(Theme::accent).greenF(), 0.757, 1e-4);
}

TEST(ThemeColors, MixGoesComponentwiseFromOneToTheOther)
{
    const QColor from = toQColor(Theme::capsuleFill);
    const QColor to = toQColor(Theme::accent, 0.14);
    // At t = 0 and t = 1 the result must equal the endpoints bit for bit in 16-bit rgba64, so mix
    // may not round through 8-bit channels.
    EXPECT_EQ(mix(from, to, 0).rgba64(), from.rgba64());
    EXPECT_EQ(mix(from, to, 1).rgba64(), to.rgba64());
    // Halfway, alpha is the mean of the two: (0.09 + 0.14) / 2 = 0.115.
    EXPECT_NEAR(mix(from, to, 0.5).alphaF(), (0.09 + 0.14) / 2, 1e-3);
}

TEST(DarkPalette, DimsDisabledTextAndSelectsInTheAccent)
{
    const QPalette palette = darkPalette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text).rgba64(), toQColor(Theme::text).rgba64());
    // Disabled text is the same text colour at 40% opacity.
    EXPECT_NEAR(palette.color(QPalette::Disabled, QPalette::Text).alphaF(), 0.4, 1e-3);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight).rgba64(),
              toQColor(Theme::accent, Theme::selectionAlpha).rgba64());
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::HighlightedText).rgba64(), toQColor(Theme::nsText).rgba64());
    // qobject_cast yields null if the application style is not a proxy, and the ASSERT then stops
    // before baseStyle() is called.
    const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    // Menus are an opaque sheet: there is nothing to blur behind them.
    EXPECT_EQ(menuPalette().color(QPalette::Window).alpha(), 255);
}

TEST(Fonts, SizesAreLogicalPixelsWithFractions)
{
    // Converts points back to pixels as points × dpi / 72; at 96 dpi, for example, 12.5 px is
    // 9.375 pt.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    for (const double pixels : {10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 15.0}) {
        const QFont font = uiFont(pixels);
        EXPECT_NEAR(font.pointSizeF() * dpi / 72.0, pixels, 1e-6) << pixels;
    }
    // A half size must measure taller than the whole size below it, which shows that the fraction
    // was not dropped.
    EXPECT_GT(QFontMetricsF(uiFont(12.5)).height(), QFontMetricsF(uiFont(12)).height());
}

TEST(Fonts, EveryWeightRendersFromItsOwnFace)
{
    struct Case {
        FontWeight weight;
        const char *style;
    };
    for (const Case &c : {Case{FontWeight::regular, "Regular"}, Case{FontWeight::medium, "Medium"},
                          Case{FontWeight::semibold, "Semi Bold"}, Case{FontWeight::bold, "Bold"}}) {
        // QFontInfo reports the face actually matched, not the one requested, so family and style
        // name expose any substitution.
        const QFontInfo info(uiFont(12, c.weight));
        EXPECT_EQ(info.family(), QStringLiteral("Inter")) << c.style;
        EXPECT_EQ(info.styleName(), QLatin1String(c.style));
    }
    // Heavier faces are wider: a fallback would give the same advance for every weight.
    const QString sample = QStringLiteral("Скопировано");
    EXPECT_LT(QFontMetricsF(uiFont(12, FontWeight::regular)).horizontalAdvance(sample),
              QFontMetricsF(uiFont(12, FontWeight::bold)).horizontalAdvance(sample));
}

TEST(Fonts, CoverCyrillic)
{
    const QFontMetricsF metrics(uiFont(13));
    // Covers the letters most often missing from Latin-only faces, plus guillemets, em dash and
    // ellipsis; the code point is printed on failure.
    for (const QChar c : QStringLiteral("ЖжЁёЩщЪъЫыЭэЮюЯя«»—…"))
        EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
    // The application-wide font must be the same family as uiFont.
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Inter"));
}

TEST(TabularDigits, GiveEveryDigitTheSameWidth)
{
    const QFont font = uiFont(11, FontWeight::semibold);
    const TabularDigits digits(font);
    // Inter's own digits are proportional ("1" is narrow), which is what this corrects.
    ASSERT_LT(QFontMetricsF(font).horizontalAdvance(QStringLiteral("1")),
              QFontMetricsF(font).horizontalAdvance(QStringLiteral("0")));
    // Both strings share the colon, so their widths match only if "1", "4", "8" and "0" all
    // advance equally.
    EXPECT_DOUBLE_EQ(digits.width(QStringLiteral("11:11")), digits.width(QStringLiteral("00:48")));
    // Text without digits must measure exactly as the plain font measures it.
    EXPECT_DOUBLE_EQ(digits.width(QStringLiteral("Esc")), QFontMetricsF(font).horizontalAdvance(QStringLiteral("Esc")));
}

} // namespace
} // namespace quorvel::ui

namespace quorvel::ui {
namespace {

// How wide the text comes out on the screen: the columns that hold ink.
int inkWidth(double pixels, const QString &text)
{
    // Draws white text on a 600×60 black image at baseline (4, 40) and scans every pixel; a column
    // counts as ink only above gray 96, so faint antialiased fringes are skipped. If nothing is
    // drawn, left stays 600 and right stays -1, giving -600.
    QImage image(600, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        // The painter lives in its own scope so painting is finished before the pixels are read.
        QPainter painter(&image);
        painter.setPen(Qt::white);
        ExactText(pixels).draw(painter, QPointF(4, 40), text);
    }
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 96) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right - left + 1;
}

TEST(ExactText, DrawsHalfSizesAtTheirSizeAndNotAsTheNextWholeOne)
{
    // A QFont loads 12.5 px as 13 on Qt 6.4; painted text of our controls must come out between 12 and 13.
    const QString sample = QStringLiteral("Съешь же ещё этих мягких булок");
    // Each half size is checked against the whole sizes on either side (12.5 against 12 and 13,
    // for example), both by measured width and by ink actually drawn.
    for (const double half : {10.5, 11.5, 12.5}) {
        const double below = std::floor(half);
        const double above = std::ceil(half);
        EXPECT_GT(ExactText(half).width(sample), ExactText(below).width(sample)) << half;
        EXPECT_LT(ExactText(half).width(sample), ExactText(above).width(sample)) << half;
        EXPECT_GT(inkWidth(half, sample), inkWidth(below, sample)) << half;
        EXPECT_LT(inkWidth(half, sample), inkWidth(above, sample)) << half;
        // Height must land within 1 px of the average of the neighbouring whole sizes.
        EXPECT_NEAR(ExactText(half).height(), (ExactText(below).height() + ExactText(above).height()) / 2, 1.0) << half;
    }
    // Whole sizes are the plain font's.
    EXPECT_DOUBLE_EQ(ExactText(13).width(sample), QFontMetricsF(uiFont(13)).horizontalAdvance(sample));
}

} // namespace
} // namespace quorvel::ui
