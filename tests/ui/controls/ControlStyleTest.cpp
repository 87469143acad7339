/*
 * Checks the control style's colour functions against state tables. Each test lists every
 * combination of its flags with the expected ThemeColor and compares them with EXPECT_EQ, so the
 * tables say which flag wins. The helpers rebuild a theme colour at a new alpha, which is how the
 * dimmed (0.4) and highlighted (0.14, 0.24) variants are written.
 */
#include "ui/controls/ControlStyle.h"

#include <gtest/gtest.h>

namespace quorvel::ui::style {
namespace {

// Keeps the accent's red, green and blue and replaces only alpha, so accentAt(0.14) is the accent
// at 14% opacity.
ThemeColor accentAt(double alpha)
{
    return {Theme::accent.red, Theme::accent.green, Theme::accent.blue, alpha};
}
ThemeColor textAt(double alpha)
{
    return {Theme::text.red, Theme::text.green, Theme::text.blue, alpha};
}
ThemeColor secondaryAt(double alpha)
{
    return {Theme::secondary.red, Theme::secondary.green, Theme::secondary.blue, alpha};
}
// Fully transparent: the fill expected for an icon button that is neither active nor hovered.
constexpr ThemeColor clear{0, 0, 0, 0};

struct PillCase {
    bool highlighted, hover, enabled;
    ThemeColor fill, foreground;
};

TEST(ControlStyle, PillCapsuleAndTitleForEveryState)
{
    // The eight rows cover all combinations of highlighted, hover and enabled. Hover changes the
    // fill only for an enabled, unhighlighted pill.
    const PillCase cases[] = {
        {false, false, true, Theme::capsuleFill, Theme::text},
        {false, true, true, Theme::capsuleHover, Theme::text},
        {false, false, false, Theme::capsuleFill, textAt(0.4)},
        // No hover fill for a disabled pill.
        {false, true, false, Theme::capsuleFill, textAt(0.4)},
        {true, false, true, accentAt(0.14), Theme::accent},
        {true, true, true, accentAt(0.14), Theme::accent},
        // A highlighted disabled pill keeps the accent, text and fill.
        {true, false, false, accentAt(0.14), Theme::accent},
        {true, true, false, accentAt(0.14), Theme::accent},
    };
    for (const PillCase &c : cases) {
        // Tags both expectations with the row's flags, so a failure names which of the eight rows
        // broke.
        SCOPED_TRACE(testing::Message() << "highlighted " << c.highlighted << " hover " << c.hover << " enabled "
                                        << c.enabled);
        EXPECT_EQ(capsuleFill(c.highlighted, c.hover, c.enabled), c.fill);
        EXPECT_EQ(pillForeground(c.highlighted, c.enabled), c.foreground);
    }
}

struct WellCase {
    bool active, hover;
    ThemeColor fill;
};

TEST(ControlStyle, WellLightsWhenActiveOrUnderThePointer)
{
    // The well has no enabled state: a disabled well lights up under the pointer all the same.
    const WellCase cases[] = {
        {false, false, Theme::fieldFill},
        {false, true, Theme::wellActive},
        {true, false, Theme::wellActive},
        {true, true, Theme::wellActive},
    };
    // Either active or hover gives wellActive; only both false gives fieldFill.
    for (const WellCase &c : cases)
        EXPECT_EQ(wellFill(c.active, c.hover), c.fill) << c.active << c.hover;
}

struct IconCase {
    bool active, hover, enabled;
    ThemeColor fill, foreground;
};

TEST(ControlStyle, IconButtonForEveryState)
{
    // A disabled button still gets selectedFill on hover, while its icon dims to 0.4 of secondary
    // or of text, depending on active.
    const IconCase cases[] = {
        {false, false, true, clear, Theme::secondary},
        {false, true, true, Theme::selectedFill, Theme::secondary},
        {true, false, true, Theme::selectedFill, Theme::text},
        {true, true, true, Theme::selectedFill, Theme::text},
        {false, false, false, clear, secondaryAt(0.4)},
        {false, true, false, Theme::selectedFill, secondaryAt(0.4)},
        {true, false, false, Theme::selectedFill, textAt(0.4)},
        {true, true, false, Theme::selectedFill, textAt(0.4)},
    };
    for (const IconCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " hover " << c.hover << " enabled " << c.enabled);
        // iconButtonFill takes no enabled flag, so the fill rows for enabled and disabled buttons
        // must match.
        EXPECT_EQ(iconButtonFill(c.active, c.hover), c.fill);
        EXPECT_EQ(iconButtonForeground(c.active, c.enabled), c.foreground);
    }
}

TEST(ControlStyle, HeldDownControlsAreAStepBrighterOnlyWhileEnabled)
{
    const ThemeColor pressed{1, 1, 1, 0.2};
    struct Case {
        const char *what;
        ThemeColor actual, expected;
    };
    // The held flag is the last argument of each call. A held highlighted pill goes from
    // accentAt(0.14) to accentAt(0.24) instead of taking the white press fill.
    const Case cases[] = {
        {"pill held", capsuleFill(false, true, true, true), pressed},
        {"highlighted pill held", capsuleFill(true, true, true, true), accentAt(0.24)},
        {"disabled pill pressed stays plain", capsuleFill(false, true, false, true), Theme::capsuleFill},
        {"pill not held", capsuleFill(false, true, true, false), Theme::capsuleHover},
        {"icon button held", iconButtonFill(false, true, true), pressed},
        {"icon button not held", iconButtonFill(false, true, false), Theme::selectedFill},
        {"well held", wellFill(false, true, true), pressed},
        {"well not held", wellFill(false, false, false), Theme::fieldFill},
        {"settings menu title", menuTitle(true), Theme::text},
        {"disabled settings menu title", menuTitle(false), textAt(0.4)},
        {"disabled settings menu chevrons", menuChevrons(false), secondaryAt(0.4)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

} // namespace
} // namespace quorvel::ui::style
