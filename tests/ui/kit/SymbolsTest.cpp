#include "ui/kit/Symbols.h"
#include "ui/kit/ThemeColors.h"

#include <QImage>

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

struct Coverage {
    int covered = 0;
    bool onlyTint = true;
};

Coverage coverageOf(const QPixmap &pixmap, const QColor &tint)
{
    Coverage result;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++result.covered;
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
        const QPixmap image = symbols::pixmap(name, 13, FontWeight::medium, tint, 2);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_EQ(image.devicePixelRatio(), 2);
        const Coverage coverage = coverageOf(image, tint);
        EXPECT_GT(coverage.covered, 20) << name.toStdString();
        EXPECT_TRUE(coverage.onlyTint) << name.toStdString();
    }
    EXPECT_EQ(symbols::names().size(), interfaceSymbols.size());
}

TEST(Symbols, AnUnknownNameGivesNothing)
{
    EXPECT_FALSE(symbols::exists(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(symbols::pixmap(QStringLiteral("no.such.symbol"), 13, FontWeight::medium, Qt::white).isNull());
    EXPECT_TRUE(symbols::icon(QStringLiteral("no.such.symbol"), 13, FontWeight::medium, Qt::white).isNull());
    EXPECT_FALSE(symbols::icon(QStringLiteral("plus"), 13, FontWeight::medium, Qt::white).isNull());
}

TEST(Symbols, HeavierWeightsDrawHeavierStrokes)
{
    const auto covered = [](FontWeight weight) {
        return coverageOf(symbols::pixmap(QStringLiteral("plus"), 13, weight, Qt::white, 2), Qt::white).covered;
    };
    EXPECT_LT(covered(FontWeight::regular), covered(FontWeight::semibold));
    EXPECT_LT(covered(FontWeight::semibold), covered(FontWeight::bold));
}

} // namespace
} // namespace quorvel::ui
