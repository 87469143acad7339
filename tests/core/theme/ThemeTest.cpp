/*
 * Checks the theme's small display helpers. They cover duration text in minutes and seconds,
 * Russian word-count phrases with their plural forms, a fade mask over the bottom of a view, and
 * view colours that must equal the text view's colours.
 */
#include "core/theme/Theme.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;

TEST(FormatDuration, RoundsHalfAwayFromZeroAndHasNoHourField)
{
    const struct {
        double seconds;
        const char *expected;
    } cases[] = {
        {0, "0:00"},    {0.4, "0:00"},  {9.49, "0:09"},  {9.5, "0:10"},      {59.5, "1:00"},
        {61.4, "1:01"}, {600, "10:00"}, {3725, "62:05"}, {6000.2, "100:00"},
    };
    // Rounding is half away from zero: 9.49 gives 0:09 and 9.5 gives 0:10. Minutes grow without
    // bound, so 3725 seconds is 62:05, and 6000.2 is 100:00.
    for (const auto &c : cases)
        EXPECT_EQ(formatDuration(c.seconds), QString::fromLatin1(c.expected)) << c.seconds;
}

TEST(FormatWordCount, UsesRussianPluralForms)
{
    const struct {
        qint64 count;
        const char *expected;
    } cases[] = {{0, "0 слов"},
                 {1, "1 слово"},
                 {2, "2 слова"},
                 {5, "5 слов"},
                 {11, "11 слов"},
                 {21, "21 слово"},
                 {-1, "-1 слово"},
                 {-12, "-12 слов"},
                 {-22, "-22 слова"},
                 {std::numeric_limits<qint64>::max(), "9223372036854775807 слов"},
                 {std::numeric_limits<qint64>::min(), "-9223372036854775808 слов"},
                 {std::numeric_limits<qint64>::min() + 7, "-9223372036854775801 слово"}};
    // The plural follows the last digits. 1 and 21 take слово, 2 takes слова, 5, 11 and 12 take
    // слов. Negatives follow the same rule on their digits. Both qint64 extremes must format, and
    // min + 7 ends in 01, so it takes слово.
    for (const auto &c : cases)
        EXPECT_EQ(formatWordCount(c.count), QString::fromUtf8(c.expected)) << c.count;
}

TEST(BottomFadeMask, FadesOnlyTheLastPoints)
{
    const BottomFadeMask mask = bottomFadeMask(20);
    EXPECT_EQ(mask.opacityAt(0, 100), 1.0);
    EXPECT_EQ(mask.opacityAt(80, 100), 1.0);
    // With a 20-point fade on a 100-point height, opacity stays 1 up to point 80 and reaches 0 at
    // 100; point 90, halfway through the fade, is 0.5.
    EXPECT_DOUBLE_EQ(mask.opacityAt(90, 100), 0.5);
    EXPECT_EQ(mask.opacityAt(100, 100), 0.0);

    const BottomFadeMask none = bottomFadeMask(0);
    // A zero-length fade leaves even the bottom edge fully opaque.
    EXPECT_EQ(none.opacityAt(100, 100), 1.0);
}

TEST(Theme, ViewColoursShareTheTextViewColours)
{
    EXPECT_EQ(Theme::text, Theme::nsText);
    EXPECT_EQ(Theme::accent, Theme::nsAccent);
    EXPECT_EQ(Theme::background, Theme::nsBackground);
    // Unlike the three above, hairline is pinned to a literal value rather than to a text-view
    // colour.
    EXPECT_EQ(Theme::hairline, (ThemeColor{1, 1, 1, 0.16}));
}
