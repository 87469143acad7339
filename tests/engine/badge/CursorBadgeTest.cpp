/*
 * Checks CursorBadge against a fake surface and a manual timer source, so time moves only when a
 * test advances it. The table cases merge actions and expected looks into one timeline and replay
 * it, checking visibility, fading, pointer following and the appearance counter at each moment.
 * The single tests cover following the pointer every tick, clamping to the screen under the
 * pointer, a show that interrupts a fade, when the label pill shows, and timers left pending after
 * the badge is destroyed.
 */
#include "engine/badge/CursorBadge.h"

#include "support/FakeBadgeSurface.h"
#include "support/ManualTimerSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

using Kind = BadgeState::Kind;
using namespace std::chrono_literals;

class CursorBadgeFixture {
public:
    // The factory counts the surfaces it makes and keeps a raw pointer to the latest one; the
    // badge owns it. `timers`, `made` and `surfacesMade` are declared before `badge`, so they
    // exist when the badge is built and outlive it.
    CursorBadgeFixture()
        : timers(std::make_shared<test::ManualTimerSource>()),
          badge(
              [this](BadgeState &) {
                  ++surfacesMade;
                  auto surface = std::make_unique<test::FakeBadgeSurface>();
                  made = surface.get();
                  return surface;
              },
              BadgeTiming{.timers = timers})
    {
    }

    std::shared_ptr<test::ManualTimerSource> timers;
    test::FakeBadgeSurface *made = nullptr;
    int surfacesMade = 0;
    CursorBadge badge;
};

// What a test does to the badge, and when (milliseconds after the start).
enum class Action { show, flash, hide };
struct Step {
    int atMs;
    Action action;
    // Hide steps leave the kind at its default.
    Kind kind = Kind::recording;
};
// What the badge looks like at a moment.
struct Look {
    int atMs;
    bool visible;
    bool fading;
    // Expected value of `state().appearance()`, which goes up when a show starts a new appearance.
    qint64 appearance;
};
struct MachineCase {
    const char *name;
    std::vector<Step> steps;
    std::vector<Look> looks;
};

void PrintTo(const MachineCase &c, std::ostream *os)
{
    *os << c.name;
}

class BadgeStateMachineTest : public ::testing::TestWithParam<MachineCase> {};

TEST_P(BadgeStateMachineTest, ShowsAndHidesOnTime)
{
    const MachineCase &c = GetParam();
    CursorBadgeFixture f;
    struct Event {
        int atMs;
        const Step *step;
        const Look *look;
    };
    std::vector<Event> events;
    for (const Step &step : c.steps)
        events.push_back({step.atMs, &step, nullptr});
    for (const Look &look : c.looks)
        events.push_back({look.atMs, nullptr, &look});
    // Steps are pushed before looks and the sort is stable, so a look at the same millisecond as a
    // step sees the step's effect, as in the look at 300 ms after a show at 300 ms.
    std::stable_sort(events.begin(), events.end(), [](const Event &a, const Event &b) { return a.atMs < b.atMs; });

    for (const Event &event : events) {
        // Advances by the gap to the event's time; sorted events keep this gap from going
        // negative.
        f.timers->advance(std::chrono::milliseconds(event.atMs) - f.timers->now());
        if (event.step) {
            switch (event.step->action) {
            case Action::show:
                f.badge.show(event.step->kind);
                break;
            case Action::flash:
                f.badge.flash(event.step->kind);
                break;
            case Action::hide:
                f.badge.hide();
                break;
            }
            continue;
        }
        const Look &look = *event.look;
        SCOPED_TRACE(testing::Message() << "at " << look.atMs << " ms");
        // No surface exists until the first show or flash, so a look before it would dereference
        // null.
        ASSERT_NE(f.made, nullptr);
        EXPECT_EQ(f.made->isVisible(), look.visible);
        EXPECT_EQ(f.made->fading, look.fading);
        // The badge follows the pointer exactly while its surface is visible.
        EXPECT_EQ(f.badge.isFollowing(), look.visible);
        EXPECT_EQ(f.badge.state().appearance(), look.appearance);
    }
    // One surface serves the badge through every show, fade and reappearance of a case.
    EXPECT_EQ(f.surfacesMade, 1);
}

// Cases expect a done flash to hold 500 ms, then fade for 250 ms; an error flash fades at 1600 ms.
// A show of another kind, or a show after a hide, is a new appearance; the same kind while the
// badge is visible is not. In `processing_then_done`, the flash at 300 ms fades at 800 ms and is
// hidden at 1050 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadgeStateMachineTest,
    ::testing::Values(
        MachineCase{"flash_done_fades_after_half_a_second",
                    {{0, Action::flash, Kind::done}},
                    {{499, true, false, 1}, {500, true, true, 1}, {749, true, true, 1}, {750, false, true, 1}}},
        MachineCase{"flash_error_waits_longer",
                    {{0, Action::flash, Kind::error}},
                    {{1599, true, false, 1}, {1600, true, true, 1}, {1850, false, true, 1}}},
        MachineCase{"show_of_another_kind_cancels_the_delayed_hide",
                    {{0, Action::flash, Kind::done}, {300, Action::show, Kind::recording}},
                    {{300, true, false, 2}, {3000, true, false, 2}}},
        MachineCase{"same_kind_twice_keeps_the_first_hide",
                    {{0, Action::flash, Kind::copied}, {300, Action::flash, Kind::copied}},
                    {{499, true, false, 1}, {500, true, true, 1}, {750, false, true, 1}, {3000, false, true, 1}}},
        MachineCase{"another_kind_during_the_fade_brings_it_back",
                    {{0, Action::flash, Kind::done}, {600, Action::show, Kind::recording}},
                    {{600, true, false, 2}, {750, true, false, 2}, {3000, true, false, 2}}},
        MachineCase{"same_kind_during_the_fade_still_hides",
                    {{0, Action::flash, Kind::done}, {600, Action::show, Kind::done}},
                    {{600, true, false, 1}, {749, true, false, 1}, {750, false, false, 1}}},
        MachineCase{"hide_during_the_fade_is_at_once",
                    {{0, Action::flash, Kind::done}, {600, Action::hide}},
                    {{600, false, true, 1}, {750, false, true, 1}, {3000, false, true, 1}}},
        MachineCase{"same_kind_on_a_hidden_badge_is_a_new_appearance",
                    {{0, Action::show, Kind::recording}, {100, Action::hide}, {200, Action::show, Kind::recording}},
                    {{0, true, false, 1}, {100, false, false, 1}, {200, true, false, 2}}},
        MachineCase{"processing_then_done",
                    {{0, Action::show, Kind::recording},
                     {100, Action::show, Kind::recording},
                     {200, Action::show, Kind::processing},
                     {300, Action::flash, Kind::done}},
                    {{100, true, false, 1}, {200, true, false, 2}, {300, true, false, 3}, {1050, false, true, 3}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CursorBadgeTest, FollowsThePointerEveryTickWhileShown)
{
    CursorBadgeFixture f;
    f.badge.show(Kind::recording);
    // The badge sits 16 px right and 8 px below the pointer, as (400, 300) gives (416, 308) after
    // one 16 ms tick.
    EXPECT_EQ(f.made->position, QPoint(116, 108));
    f.made->pointer = QPoint(400, 300);
    f.timers->advance(16ms);
    EXPECT_EQ(f.made->position, QPoint(416, 308));

    f.badge.hide();
    f.made->pointer = QPoint(10, 10);
    f.timers->advance(100ms);
    // Once hidden, the badge stays where it was and leaves no timer running.
    EXPECT_EQ(f.made->position, QPoint(416, 308));
    EXPECT_EQ(f.timers->pending(), 0);
}

TEST(CursorBadgeTest, ClampsToTheScreenUnderThePointer)
{
    CursorBadgeFixture f;
    f.badge.show(Kind::recording);
    // Each screen is a geometry and its available area. The pointer at (2300, 760) lies on the
    // second screen, so the badge is clamped to its right edge 2304 and its panel-free bottom 740.
    f.made->screens = {{QRect(0, 0, 1280, 800), QRect(0, 28, 1280, 772)},
                       {QRect(1280, 0, 1024, 768), QRect(1280, 0, 1024, 740)}};
    f.made->pointer = QPoint(2300, 760);
    f.badge.updatePosition();
    EXPECT_EQ(f.made->position, QPoint(2304 - 170, 740 - 26));
}

TEST(CursorBadgeTest, ShowIsOpaqueAtOnceAndCountsOneTimer)
{
    CursorBadgeFixture f;
    f.badge.flash(Kind::done);
    // At 600 ms the done flash is 100 ms into its fade, which would end at 750 ms.
    f.timers->advance(600ms);
    ASSERT_TRUE(f.made->fading);
    f.badge.show(Kind::processing);
    EXPECT_EQ(f.made->opacity, 1.0);
    EXPECT_FALSE(f.made->fading);
    // The follow timer is the only timer left once the old fade has ended.
    f.timers->advance(200ms);
    EXPECT_EQ(f.timers->pending(), 1);
}

TEST(CursorBadgeTest, PillShowsOnlyBesideTheDotAndTheArc)
{
    CursorBadgeFixture f;
    // The pill needs a label and a recording or processing kind; a label set during a done flash
    // is kept for later without showing a pill, and `nullopt` removes it.
    f.badge.setLabel(QStringLiteral("Письмо"));
    f.badge.show(Kind::recording);
    EXPECT_TRUE(f.badge.state().showsPill());
    f.badge.show(Kind::processing);
    EXPECT_TRUE(f.badge.state().showsPill());
    f.badge.flash(Kind::done);
    EXPECT_FALSE(f.badge.state().showsPill());
    f.badge.setLabel(QStringLiteral("Заметка"));
    EXPECT_FALSE(f.badge.state().showsPill());
    EXPECT_EQ(f.badge.state().label(), QStringLiteral("Заметка"));
    f.badge.show(Kind::recording);
    f.badge.setLabel(std::nullopt);
    EXPECT_FALSE(f.badge.state().showsPill());
}

TEST(CursorBadgeTest, PendingTimersDoNothingOnceTheBadgeIsGone)
{
    auto timers = std::make_shared<test::ManualTimerSource>();
    {
        CursorBadge badge([](BadgeState &) { return std::make_unique<test::FakeBadgeSurface>(); },
                          BadgeTiming{.timers = timers});
        // An error flash leaves a hide pending at 1600 ms; advancing 5 s after the badge is gone
        // runs past it.
        badge.flash(Kind::error);
    }
    timers->advance(5s);
    EXPECT_EQ(timers->pending(), 0);
}

} // namespace
} // namespace quorvel
