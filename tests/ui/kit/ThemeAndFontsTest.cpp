#include "ui/kit/DarkTheme.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ThemeColors.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QScreen>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

TEST(ThemeColors, KeepTheirOpacityExactly)
{
    struct Case {
        ThemeColor color;
        double alpha;
    };
    for (const Case &c : {Case{Theme::separator, 0.08}, Case{Theme::fieldFill, 0.06}, Case{Theme::wellActive, 0.12},
                          Case{Theme::capsuleFill, 0.09}, Case{Theme::capsuleHover, 0.14}, Case{Theme::hoverFill, 0.05},
                          Case{Theme::hairline, 0.16}, Case{Theme::text, 1.0}}) {
        const QColor color = toQColor(c.color);
        EXPECT_NEAR(color.alphaF(), c.alpha, 1e-4);
        EXPECT_NEAR(color.redF(), c.color.red, 1e-4);
    }
    EXPECT_NEAR(toQColor(Theme::accent, Theme::selectionAlpha).alphaF(), 0.32, 1e-4);
    EXPECT_NEAR(toQColor(Theme::accent).greenF(), 0.757, 1e-4);
}

TEST(ThemeColors, MixGoesComponentwiseFromOneToTheOther)
{
    const QColor from = toQColor(Theme::capsuleFill);
    const QColor to = toQColor(Theme::accent, 0.14);
    EXPECT_EQ(mix(from, to, 0).rgba64(), from.rgba64());
    EXPECT_EQ(mix(from, to, 1).rgba64(), to.rgba64());
    EXPECT_NEAR(mix(from, to, 0.5).alphaF(), (0.09 + 0.14) / 2, 1e-3);
}

TEST(DarkPalette, DimsDisabledTextAndSelectsInTheAccent)
{
    const QPalette palette = darkPalette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text).rgba64(), toQColor(Theme::text).rgba64());
    EXPECT_NEAR(palette.color(QPalette::Disabled, QPalette::Text).alphaF(), 0.4, 1e-3);
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight).rgba64(),
              toQColor(Theme::accent, Theme::selectionAlpha).rgba64());
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::HighlightedText).rgba64(), toQColor(Theme::nsText).rgba64());
    const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    // Menus are an opaque sheet: there is nothing to blur behind them.
    EXPECT_EQ(menuPalette().color(QPalette::Window).alpha(), 255);
}

TEST(Fonts, SizesAreLogicalPixelsWithFractions)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    for (const double pixels : {10.5, 11.0, 11.5, 12.0, 12.5, 13.0, 15.0}) {
        const QFont font = uiFont(pixels);
        EXPECT_NEAR(font.pointSizeF() * dpi / 72.0, pixels, 1e-6) << pixels;
    }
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
    for (const QChar c : QStringLiteral("ЖжЁёЩщЪъЫыЭэЮюЯя«»—…"))
        EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
    EXPECT_EQ(QApplication::font().family(), QStringLiteral("Inter"));
}

TEST(TabularDigits, GiveEveryDigitTheSameWidth)
{
    const QFont font = uiFont(11, FontWeight::semibold);
    const TabularDigits digits(font);
    // Inter's own digits are proportional ("1" is narrow), which is what this corrects.
    ASSERT_LT(QFontMetricsF(font).horizontalAdvance(QStringLiteral("1")),
              QFontMetricsF(font).horizontalAdvance(QStringLiteral("0")));
    EXPECT_DOUBLE_EQ(digits.width(QStringLiteral("11:11")), digits.width(QStringLiteral("00:48")));
    EXPECT_DOUBLE_EQ(digits.width(QStringLiteral("Esc")), QFontMetricsF(font).horizontalAdvance(QStringLiteral("Esc")));
}

} // namespace
} // namespace quorvel::ui
