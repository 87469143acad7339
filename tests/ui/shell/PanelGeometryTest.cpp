/*
 * Checks the pure functions in panelgeometry that size and place the panel: the least size for
 * each mix of settings and sidebar, the default place, the sidebar and settings frames, the frame
 * after leaving the settings, downward growth, clamping of user resizes, and the saved-frame text.
 * Each function takes rectangles, and where the screen matters an optional visible area, and
 * returns a rectangle or size without any window. A missing visible area turns off clamping to the
 * screen. Printing.h makes failures show frames as x,y w×h.
 */
#include "Printing.h"

#include "ui/shell/PanelGeometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorvel::ui::panelgeometry {
namespace {

// A 1920 × 1080 screen whose top 32 pixels are taken by a desktop bar.
const QRect visible(0, 32, 1920, 1048);

// Shared row for the sidebar and settings tables: the input frame, an optional visible area and
// the expected frame.
struct FrameCase {
    const char *name;
    QRect frame;
    std::optional<QRect> visible;
    QRect expected;
};

TEST(PanelGeometry, MinimumSizeFollowsWhatThePanelShows)
{
    EXPECT_EQ(minimumSize(false, false), QSize(380, 260));
    EXPECT_EQ(minimumSize(false, true), QSize(613, 260));
    EXPECT_EQ(minimumSize(true, false), QSize(569, 260));
    EXPECT_EQ(minimumSize(true, true), QSize(569, 260)) << "the settings hide the sidebar";
    EXPECT_EQ(sidebarPanelWidth(), 613);
}

TEST(PanelGeometry, DefaultFrameSitsAtTheTopRightOfTheVisibleArea)
{
    // On the left screen the same margin gives x = −1280 + 1280 − 500 − 16 = −516, so negative
    // coordinates need no special case.
    EXPECT_EQ(defaultFrame(visible, defaultSize), QRect(1920 - 460 - 16, 32 + 16, 460, 380));
    // A second screen to the left, with negative coordinates.
    EXPECT_EQ(defaultFrame(QRect(-1280, 0, 1280, 1024), QSize(500, 400)), QRect(-1280 + 1280 - 516, 16, 500, 400));
}

TEST(PanelGeometry, SidebarWidensLeftwardsWithinTheVisibleArea)
{
    // "partly clamped": widening from 460 to 613 leftwards from x 100 would reach −53, so x clamps
    // to 0 and the frame extends right; with no visible area, x 0 goes on to −153.
    const std::vector<FrameCase> cases{
        {"right edge stays", QRect(1000, 100, 460, 380), visible, QRect(847, 100, 613, 380)},
        {"stops at the left edge", QRect(0, 100, 460, 380), visible, QRect(0, 100, 613, 380)},
        {"partly clamped", QRect(100, 100, 460, 380), visible, QRect(0, 100, 613, 380)},
        {"wide enough", QRect(500, 100, 700, 380), visible, QRect(500, 100, 700, 380)},
        {"no screen: no clamp", QRect(0, 100, 460, 380), std::nullopt, QRect(-153, 100, 613, 380)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sidebarFrame(c.frame, c.visible), c.expected) << c.name;
}

TEST(PanelGeometry, SettingsGrowWithTheTopRightCornerFixed)
{
    // "bottom edge kept": from y 800 a height of 480 would end at 1280, past 1080, so y rises to
    // 600; "never pushed back": x = 1700 + 460 − 640 = 1520 stands even though the right edge is
    // at 2160.
    const std::vector<FrameCase> cases{
        {"grows left and down", QRect(1000, 100, 460, 380), visible, QRect(820, 100, 640, 480)},
        {"larger keeps its size", QRect(500, 100, 800, 600), visible, QRect(500, 100, 800, 600)},
        {"taller only", QRect(500, 100, 700, 300), visible, QRect(500, 100, 700, 480)},
        {"left edge kept on screen", QRect(10, 100, 460, 380), visible, QRect(0, 100, 640, 480)},
        // Near the bottom the frame rises just enough; its top may pass the visible area's top.
        {"bottom edge kept on screen", QRect(1000, 800, 460, 380), visible, QRect(820, 1080 - 480, 640, 480)},
        {"never pushed back from the right", QRect(1700, 100, 460, 380), visible, QRect(1520, 100, 640, 480)},
        {"no screen: no clamp", QRect(10, 800, 460, 380), std::nullopt, QRect(-170, 800, 640, 480)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settingsFrame(c.frame, c.visible), c.expected) << c.name;
}

TEST(PanelGeometry, LeavingTheSettingsKeepsTheCurrentTopRightCorner)
{
    // The width difference 640 − 460 = 180 is added to x, turning 820 into 1000 and 200 into 380,
    // while y stays.
    EXPECT_EQ(leavingSettingsFrame(QRect(820, 100, 640, 480), QSize(460, 380)), QRect(1000, 100, 460, 380));
    // Moved while the settings showed: the remembered place is not restored.
    EXPECT_EQ(leavingSettingsFrame(QRect(200, 300, 640, 480), QSize(460, 380)), QRect(380, 300, 460, 380));
}

TEST(PanelGeometry, GrowsDownwardsToTheVisibleBottomAndNeverShrinks)
{
    struct Case {
        const char *name;
        QRect frame;
        int height;
        std::optional<QRect> visible;
        std::optional<QRect> expected;
    };
    // "near the bottom" caps the height at 1080 − 600 = 480; "already at the bottom" has 700 + 380
    // = 1080 and no room left, so it gives nullopt, as do requests not above the current height.
    const std::vector<Case> cases{
        {"room enough", QRect(1000, 100, 460, 380), 540, visible, QRect(1000, 100, 460, 540)},
        {"near the bottom", QRect(1000, 600, 460, 380), 540, visible, QRect(1000, 600, 460, 480)},
        {"already at the bottom", QRect(1000, 700, 460, 380), 540, visible, std::nullopt},
        {"smaller request", QRect(1000, 100, 460, 600), 540, visible, std::nullopt},
        {"equal request", QRect(1000, 100, 460, 540), 540, visible, std::nullopt},
        {"no screen: any height", QRect(1000, 900, 460, 380), 540, std::nullopt, QRect(1000, 900, 460, 540)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(grownFrame(c.frame, c.height, c.visible), c.expected) << c.name;
}

TEST(PanelGeometry, AUserResizeBelowTheMinimumKeepsTheEdgesNotDragged)
{
    struct Case {
        const char *name;
        QRect before;
        QRect after;
        QRect expected;
    };
    const QSize minimum(613, 260);
    // "left edge dragged" keeps the right edge at 800, so x = 800 − 613 = 187; "top edge dragged"
    // keeps the bottom at 500, so y = 500 − 260 = 240.
    const std::vector<Case> cases{
        {"right edge dragged", QRect(100, 100, 700, 400), QRect(100, 100, 500, 400), QRect(100, 100, 613, 400)},
        {"left edge dragged", QRect(100, 100, 700, 400), QRect(300, 100, 500, 400), QRect(187, 100, 613, 400)},
        {"top edge dragged", QRect(100, 100, 700, 400), QRect(100, 300, 700, 200), QRect(100, 240, 700, 260)},
        {"bottom edge dragged", QRect(100, 100, 700, 400), QRect(100, 100, 700, 200), QRect(100, 100, 700, 260)},
        {"large enough", QRect(100, 100, 700, 400), QRect(100, 100, 650, 300), QRect(100, 100, 650, 300)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clampedUserFrame(c.before, c.after, minimum), c.expected) << c.name;
}

TEST(PanelGeometry, SavedFrameTextRoundTripsAndRejectsNonsense)
{
    for (const QRect &frame : {QRect(1000, 48, 460, 380), QRect(-1280, -20, 640, 480)})
        EXPECT_EQ(frameFromText(frameText(frame)), frame);
    // Rejects empty text, too few or too many fields, non-numbers, a zero width, a negative height
    // and fractions.
    for (const char *text : {"", "1 2 3", "1 2 3 4 5", "a b c d", "0 0 0 380", "0 0 460 -1", "1.5 2 460 380"})
        EXPECT_EQ(frameFromText(QString::fromLatin1(text)), std::nullopt) << text;
}

} // namespace
} // namespace quorvel::ui::panelgeometry
