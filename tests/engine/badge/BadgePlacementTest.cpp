#include "engine/badge/BadgePlacement.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct PlacementCase {
    const char *name;
    QPoint pointer;
    std::optional<QRect> available;
    QPoint expected;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class BadgePlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(BadgePlacementTest, KeepsTheBadgeInsideTheVisibleArea)
{
    const PlacementCase &c = GetParam();
    EXPECT_EQ(badgeOrigin(c.pointer, c.available), c.expected);
}

// A 1280x800 screen whose top 28 px are a panel.
constexpr QRect belowPanel(0, 28, 1280, 772);

INSTANTIATE_TEST_SUITE_P(
    Cases, BadgePlacementTest,
    ::testing::Values(PlacementCase{"free_space", {100, 100}, belowPanel, {116, 108}},
                      // Right edge on the frame's right edge, bottom edge on its bottom edge.
                      PlacementCase{"lower_right_corner", {1279, 799}, belowPanel, {1280 - 170, 800 - 26}},
                      PlacementCase{"pointer_in_the_top_panel", {500, 5}, belowPanel, {516, 28}},
                      PlacementCase{"left_of_the_frame", {-40, 300}, QRect(0, 0, 1280, 800), {0, 308}},
                      // Narrower and lower than the badge: the right and the top limits win.
                      PlacementCase{"frame_smaller_than_the_badge", {50, 10}, QRect(0, 0, 100, 20), {100 - 170, 0}},
                      PlacementCase{"second_screen", {2550, 790}, QRect(1280, 0, 1280, 800), {2560 - 170, 800 - 26}},
                      PlacementCase{"screen_left_of_the_primary", {-10, 100}, QRect(-1024, 0, 1024, 768), {-170, 108}},
                      PlacementCase{"no_screen_under_the_pointer", {3000, 100}, std::nullopt, {3016, 108}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
