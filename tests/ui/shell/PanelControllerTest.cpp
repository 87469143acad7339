/*
 * Drives PanelController through ShellFixture, which supplies fake screens, an in-memory defaults
 * store, a PanelState and a dictation controller, and checks the floating panel's frame after each
 * step. The controller makes its panel on the first show. It places the panel from a saved frame
 * or a default place, keeps the frame as text under PanelController::frameKey, and reshapes it
 * when the sidebar, the settings or a height request change the panel state. Frame changes are
 * instant through the fixture, except where a ManualAnimationClock steps time. The last tests
 * cover Escape handling, keyboard activation and hosted content.
 */
#include "ShellFixture.h"

#include "ui/controls/FloatingPanel.h"
#include "ui/shell/PanelGeometry.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace quorvel::ui::test {
namespace {

using quorvel::test::drainEvents;
namespace geometry = panelgeometry;

// The default place on the first screen: 16 in from the right and from the bar.
const QRect defaultOnFirst(1920 - 460 - 16, 32 + 16, 460, 380);

// Parses the frame the controller wrote to the defaults and gives nullopt both when nothing is
// stored and when the text does not parse.
std::optional<QRect> savedFrame(const ShellFixture &f)
{
    const std::optional<QString> text = f.defaults.text(PanelController::frameKey);
    return text ? geometry::frameFromText(*text) : std::nullopt;
}

// Second case: the pointer at (2500, 10) lies on the second screen, whose available area ends at x
// 3200 and has no bar, so x = 3200 − 460 − 16 = 2724 and y = 16.
TEST(PanelController, FirstShowPlacesTheNewPanelOnTheScreenUnderThePointer)
{
    struct Case {
        const char *name;
        QList<FakeScreens::Screen> screens;
        QPoint cursor;
        QRect expected;
    };
    const std::vector<Case> cases{
        {"first screen", twoScreens(), {500, 500}, defaultOnFirst},
        {"second screen", twoScreens(), {2500, 10}, QRect(1920 + 1280 - 476, 16, 460, 380)},
        {"pointer off every screen: the primary", twoScreens(), {-50, -50}, defaultOnFirst},
        // Nothing to place it on: it keeps the origin it was made with.
        {"no screen", {}, {0, 0}, QRect(0, 0, 460, 380)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f(c.screens, c.cursor);
        // The panel does not exist until the first show.
        EXPECT_EQ(f.panel->panel(), nullptr);
        f.panel->show();
        ASSERT_NE(f.panel->panel(), nullptr);
        EXPECT_TRUE(f.panel->panel()->isVisible());
        EXPECT_EQ(f.frame(), c.expected);
        EXPECT_EQ(savedFrame(f), c.expected) << "the frame is kept from the panel's making on";
    }
}

// Showing records the context of the focused application and re-reads trust through PanelState's
// callback, which reads f.trusted at that moment.
TEST(PanelController, ShowNotesTheContextAndRefreshesTheTrust)
{
    ShellFixture f;
    f.trusted = false;
    f.panel->show();
    EXPECT_EQ(f.session.controller.contextBundleID(), QStringLiteral("gedit"));
    EXPECT_FALSE(f.state.isTrusted());
    FloatingPanel *made = f.panel->panel();
    // Hiding the window directly and showing again must reuse the same panel rather than make a
    // new one.
    f.panel->panel()->hide();
    f.panel->show();
    EXPECT_EQ(f.panel->panel(), made) << "one panel for the life of the controller";
    EXPECT_TRUE(made->isVisible());
}

// A saved frame is used only if its centre lies on a screen: "4000 100 600 400" centres at x 4300,
// past the second screen's right edge at 3200, and "-400 100 600 400" centres at x −100, left of
// every screen.
TEST(PanelController, RestoresASavedFrameOnlyWhenItLiesOnAScreen)
{
    struct Case {
        const char *name;
        std::optional<QString> saved;
        bool persists;
        QRect expected;
    };
    const std::vector<Case> cases{
        {"on the first screen", "300 200 500 420", true, QRect(300, 200, 500, 420)},
        {"on the second screen", "2000 100 600 400", true, QRect(2000, 100, 600, 400)},
        {"on a screen that is gone", "4000 100 600 400", true, defaultOnFirst},
        {"centre off the screens", "-400 100 600 400", true, defaultOnFirst},
        {"unreadable", "300 200 wide 420", true, defaultOnFirst},
        {"nothing saved", std::nullopt, true, defaultOnFirst},
        {"not persisted", "300 200 500 420", false, defaultOnFirst},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f(twoScreens(), {500, 500}, c.persists);
        if (c.saved)
            f.defaults.setValue(PanelController::frameKey, *c.saved);
        f.panel->show();
        EXPECT_EQ(f.frame(), c.expected);
        // When persisting, the frame placed at show is written back, replacing even an unreadable
        // value; when not persisting, the seeded text stays as it was, and an empty store stays
        // empty.
        EXPECT_EQ(f.defaults.text(PanelController::frameKey),
                  c.persists ? std::optional(geometry::frameText(c.expected)) : c.saved);
    }
}

TEST(PanelController, KeepsTheFrameTheUserMovedItToOnceItSettles)
{
    ShellFixture f;
    f.panel->show();
    f.panel->panel()->move(300, 200);
    f.panel->panel()->resize(500, 420);
    EXPECT_EQ(savedFrame(f), defaultOnFirst) << "a drag is not written at every step";
    // Destroying the controller writes the frame that was still waiting.
    f.panel.reset();
    EXPECT_EQ(savedFrame(f), QRect(300, 200, 500, 420));
}

// The saved 460-wide frame at x 1000 widens to 613 with its right edge at 1460 fixed, giving x =
// 1460 − 613 = 847, and that widened frame is what gets saved.
TEST(PanelController, FirstShowWithTheSidebarOpenWidensAtOnceAndSavesTheWidenedFrame)
{
    ShellFixture f;
    f.defaults.setValue(PanelController::frameKey, QStringLiteral("1000 100 460 380"));
    f.state.setSidebarOpen(true);
    f.panel->show();
    EXPECT_EQ(f.frame(), QRect(847, 100, 613, 380));
    EXPECT_EQ(savedFrame(f), QRect(847, 100, 613, 380));
}

TEST(PanelController, SidebarOpenedAtTheLeftEdgeStopsThereAndReachesRight)
{
    ShellFixture f;
    f.defaults.setValue(PanelController::frameKey, QStringLiteral("0 100 460 380"));
    f.panel->show();
    // At x 0 the frame cannot grow left, so it keeps x 0 and reaches right to 613.
    f.state.toggleSidebar();
    EXPECT_EQ(f.frame(), QRect(0, 100, 613, 380));
    f.state.toggleSidebar();
    EXPECT_EQ(f.frame(), QRect(0, 100, 613, 380)) << "closing the sidebar only lowers the least size";
}

TEST(PanelController, SettingsEnlargeAndLeavingRestoresTheSizeAtTheCurrentCorner)
{
    ShellFixture f;
    f.panel->show();
    f.state.setShowingSettings(true);
    // Settings need 640 × 480 with the top-right corner at 1444 + 460 = 1904 kept, so x = 1904 −
    // 640 = 1264 and y stays 48.
    const QRect settings(defaultOnFirst.x() + 460 - 640, 48, 640, 480);
    EXPECT_EQ(f.frame(), settings);
    // The frame from before the settings is remembered so its size can come back on leaving.
    EXPECT_EQ(f.panel->frameBeforeSettings(), defaultOnFirst);

    // Moved while the settings show: the size comes back at the new top-right corner.
    f.panel->panel()->move(600, 300);
    f.state.setShowingSettings(false);
    // The moved settings frame's top-right corner is 600 + 640 = 1240, so the 460-wide frame
    // starts at 1240 − 460 = 780.
    EXPECT_EQ(f.frame(), QRect(600 + 640 - 460, 300, 460, 380));
    EXPECT_EQ(f.panel->frameBeforeSettings(), std::nullopt);
}

// A 900 × 700 frame already exceeds 640 × 480, so the settings leave it unchanged, yet it is still
// remembered and restored as it was.
TEST(PanelController, ALargerPanelKeepsItsSizeForTheSettingsAndGetsItBack)
{
    ShellFixture f;
    f.defaults.setValue(PanelController::frameKey, QStringLiteral("200 100 900 700"));
    f.panel->show();
    f.state.setShowingSettings(true);
    EXPECT_EQ(f.frame(), QRect(200, 100, 900, 700));
    EXPECT_EQ(f.panel->frameBeforeSettings(), QRect(200, 100, 900, 700));
    f.state.setShowingSettings(false);
    EXPECT_EQ(f.frame(), QRect(200, 100, 900, 700));
}

TEST(PanelController, LeavingTheSettingsWithTheSidebarOpenTakesTheSizeThenWidens)
{
    ShellFixture f;
    f.defaults.setValue(PanelController::frameKey, QStringLiteral("1000 100 460 380"));
    f.panel->show();
    f.state.setShowingSettings(true);
    const QRect settings = f.frame();
    // The saved frame's right edge at 1460 stays fixed while it grows to 640 wide, so x = 1460 −
    // 640 = 820.
    ASSERT_EQ(settings, QRect(820, 100, 640, 480));
    // The sidebar opens while the settings show (its state outlives the face): wide enough already.
    f.state.toggleSidebar();
    EXPECT_EQ(f.frame(), settings);

    f.state.setShowingSettings(false);
    // The remembered 460 × 380 at the settings' top-right corner, then widened leftwards to 613.
    EXPECT_EQ(f.frame(), QRect(1460 - 613, 100, 613, 380));
    f.panel.reset();
    EXPECT_EQ(savedFrame(f), QRect(1460 - 613, 100, 613, 380)) << "the last frame is kept";
}

// With settings already showing at the first show, the panel is first placed at its default, which
// is remembered, and then enlarged.
TEST(PanelController, SettingsShowingAtTheFirstShowTakeTheirFrameAtOnce)
{
    ShellFixture f;
    f.state.setShowingSettings(true);
    EXPECT_EQ(f.panel->frameBeforeSettings(), std::nullopt) << "no panel yet: nothing to remember";
    f.panel->show();
    EXPECT_EQ(f.frame(), QRect(defaultOnFirst.x() + 460 - 640, 48, 640, 480));
    EXPECT_EQ(f.panel->frameBeforeSettings(), defaultOnFirst);
}

TEST(PanelController, QuittingWithTheSettingsShownKeepsTheEnlargedFrame)
{
    MemoryDefaultsStore kept;
    {
        ShellFixture f;
        f.panel->show();
        f.state.setShowingSettings(true);
        // A destroyed controller writes what is still waiting.
        f.panel.reset();
        // The enlarged frame written at destruction is copied to a fresh store, so the next
        // fixture starts from it.
        kept.setValue(PanelController::frameKey, *f.defaults.text(PanelController::frameKey));
    }
    ShellFixture next;
    next.defaults.setValue(PanelController::frameKey, *kept.text(PanelController::frameKey));
    next.panel->show();
    const QRect enlarged(defaultOnFirst.x() + 460 - 640, 48, 640, 480);
    EXPECT_EQ(next.frame(), enlarged);
    // Settings on and off restore the remembered size, which is the enlarged frame itself, so
    // nothing shrinks.
    next.state.setShowingSettings(true);
    next.state.setShowingSettings(false);
    EXPECT_EQ(next.frame(), enlarged) << "stays enlarged until the user resizes it";
}

// The clock is made before the fixture so it outlives the panel's animations.
TEST(PanelController, GrowsDownwardsOnlyAsFarAsTheScreenAllows)
{
    using std::chrono::milliseconds;
    struct Case {
        const char *name;
        QString saved;
        double height;
        QRect expected;
        // The sidebar opened this long before the request, its widening still running.
        std::optional<milliseconds> sidebarBefore = std::nullopt;
        QSize least = QSize(380, 260);
    };
    const std::vector<Case> cases{
        {"room enough", "1000 100 460 380", 540, QRect(1000, 100, 460, 540)},
        {"near the bottom", "1000 600 460 380", 540, QRect(1000, 600, 460, 480)},
        {"lower request", "1000 100 460 380", 300, QRect(1000, 100, 460, 380)},
        // A rewrite starts 80 ms into the sidebar's widening: both changes are reached.
        {"while the sidebar widens", "1000 100 460 380", 540, QRect(1460 - 613, 100, 613, 540), milliseconds(80),
         QSize(613, 260)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ManualAnimationClock clock;
        ShellFixture f;
        // The fixture made frames instant; from here on they take their real length and move only
        // as clock.pass advances time.
        ManualAnimationClock::useRealFrameDuration();
        f.defaults.setValue(PanelController::frameKey, c.saved);
        f.state.onNeedsHeight(c.height); // no panel yet: nothing happens
        f.panel->show();
        if (c.sidebarBefore) {
            f.state.toggleSidebar();
            clock.pass(*c.sidebarBefore);
            ASSERT_TRUE(f.panel->isAnimating());
        }
        f.state.onNeedsHeight(c.height);
        // Steps time in 100 ms increments, at most ten times, until no animation runs.
        for (int step = 0; step < 10 && f.panel->isAnimating(); ++step)
            clock.pass(milliseconds(100));
        EXPECT_FALSE(f.panel->isAnimating());
        EXPECT_EQ(f.frame(), c.expected);
        // The least size is 613 wide once the sidebar is open and 380 otherwise, with a height of
        // 260 in both cases.
        EXPECT_EQ(f.panel->leastSize(), c.least);
    }
}

TEST(PanelController, TheLeastSizeHoldsForTheUsersResizeButNotForTheControllersFrames)
{
    ShellFixture f;
    f.panel->show();
    FloatingPanel *window = f.panel->panel();
    EXPECT_EQ(window->minimumSize(), QSize(0, 0)) << "a window minimum would clamp the frame animations";

    // A user resize to 300 × 200 that keeps the top-left is pushed back up to the least size 380 ×
    // 260, so the right and bottom edges give way.
    window->setGeometry(QRect(defaultOnFirst.topLeft(), QSize(300, 200)));
    EXPECT_EQ(f.frame(), QRect(defaultOnFirst.topLeft(), QSize(380, 260)));

    f.state.toggleSidebar();
    ASSERT_EQ(f.frame().width(), 613);
    // Dragging the left edge to the right: the right edge stays where it is.
    const QRect wide = f.frame();
    // The left edge moves right by 200, leaving a width of 413, below the 613 least width; x goes
    // back so the right edge stays put, which returns the old frame.
    window->setGeometry(wide.x() + 200, wide.y(), wide.width() - 200, wide.height());
    EXPECT_EQ(f.frame(), wide);
}

// Each Escape applies only the first rule that matches, so the dictation, the mode editor, the
// settings and the panel are undone one per press; the held-back action rule is exercised by the
// next test.
TEST(PanelController, EscapeAnswersTheFirstRuleThatApplies)
{
    ShellFixture f;
    f.panel->show();
    f.state.setShowingSettings(true);
    const QUuid mode = QUuid::createUuid();
    f.state.setEditingModeID(mode);
    f.session.startRecording(DictationKind::panel);
    ASSERT_TRUE(f.session.controller.isBusy());

    // 1. A busy dictation is cancelled; nothing else changes.
    f.panel->panel()->cancelOperation();
    // Cancelling completes through queued events, so they are drained before checking.
    drainEvents();
    EXPECT_FALSE(f.session.controller.isBusy());
    EXPECT_EQ(f.state.editingModeID(), mode);
    EXPECT_TRUE(f.state.showingSettings());

    // 3. The mode editor closes back to the list.
    f.panel->panel()->cancelOperation();
    EXPECT_EQ(f.state.editingModeID(), std::nullopt);
    EXPECT_TRUE(f.state.showingSettings());

    // 4. The settings are left, and their frame with them.
    f.panel->panel()->cancelOperation();
    EXPECT_FALSE(f.state.showingSettings());
    EXPECT_EQ(f.frame(), defaultOnFirst);
    EXPECT_TRUE(f.panel->panel()->isVisible());

    // 5. The panel hides.
    f.panel->panel()->cancelOperation();
    EXPECT_FALSE(f.panel->panel()->isVisible());
}

TEST(PanelController, EscapeDropsAHeldBackActionAndKeepsTheEdit)
{
    ShellFixture f;
    f.panel->show();
    f.state.setShowingSettings(true);
    // Dictates a phrase, edits it, then toggles so that an action is held back; that held-back
    // action is what Escape drops here.
    f.session.dictate(DictationKind::panel, QStringLiteral("Первый"));
    f.session.controller.setEditText(QStringLiteral("Первый, исправленный"));
    f.session.controller.toggle();
    ASSERT_TRUE(f.session.controller.hasPendingAction());

    f.panel->panel()->cancelOperation();
    EXPECT_FALSE(f.session.controller.hasPendingAction());
    EXPECT_EQ(f.session.controller.editText(), QStringLiteral("Первый, исправленный"));
    EXPECT_TRUE(f.state.showingSettings()) << "one rule per Escape";
    EXPECT_FALSE(f.session.controller.isBusy());
}

TEST(PanelController, KeyboardIsTakenOnlyWhenAsked)
{
    ShellFixture f;
    // Asking for the keyboard before any panel exists does nothing, and the panel shown afterwards
    // still has WA_ShowWithoutActivating set, so it shows without taking focus.
    f.state.requestKeyboard(); // no panel: nothing
    EXPECT_EQ(f.panel->panel(), nullptr);
    f.panel->show();
    EXPECT_TRUE(f.panel->panel()->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST(PanelController, HostsTheContentTheApplicationMakes)
{
    ShellFixture f;
    QLineEdit *field = nullptr;
    // The factory is called with the panel as parent when the panel is made; the test keeps the
    // made QLineEdit to check where it ended up.
    f.panel->setContentFactory([&field](QWidget *parent) {
        field = new QLineEdit(parent);
        return field;
    });
    f.panel->show();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->window(), f.panel->panel());
    EXPECT_EQ(f.frame().size(), QSize(460, 380)) << "the content's own size does not size the panel";
}

} // namespace
} // namespace quorvel::ui::test
