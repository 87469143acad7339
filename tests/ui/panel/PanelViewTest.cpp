/*
 * Checks which face PanelView shows, the settings page or the dictation face, from the settings
 * flag in PanelState and whether the controller has a dictation running, and how the dictation
 * face's sidebar slot opens, closes and is rebuilt. ViewFixture adds to PanelFixture a settings
 * factory that counts its calls, plus the fixture's test clock, a UTC time zone and a day notifier
 * for the history sidebar. Each test builds the view over the fixture's controller and state, then
 * drives state, controller or clock and reads back the view's face, flags and widgets.
 */
#include "ui/support/PanelFixture.h"

#include "ui/panel/DayChangeNotifier.h"
#include "ui/panel/DictationFace.h"
#include "ui/panel/HistorySidebar.h"
#include "ui/panel/PanelView.h"
#include "ui/panel/SearchField.h"
#include "ui/panel/SidebarSlot.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

using quorvel::test::drainEvents;
using test::PanelFixture;

// A view whose settings face is a page the test can recognise, counting how often it was made.
struct ViewFixture : PanelFixture {
    // Builds a fresh PanelViewParts on each call; its lambdas capture this, so the counts and
    // clock they use belong to the fixture, which must outlive the view it is passed to.
    PanelViewParts parts()
    {
        PanelViewParts parts;
        // Counts each build of the settings page, so a test can tell a page made once and then
        // hidden from one made again on each visit.
        parts.settingsFace = [this](DictationController &, PanelState &) {
            ++settingsMade;
            auto *page = new QLabel(QStringLiteral("settings page"));
            // The object name makes the page recognisable among the view's children.
            page->setObjectName(QStringLiteral("settings"));
            return page;
        };
        // The sidebar reads the fixture clock, a zone fixed to UTC and the fixture's notifier, so
        // its idea of today moves only when the test advances the clock.
        parts.history = HistorySidebarEnvironment{&clock, [] { return QTimeZone::utc(); }, &days};
        parts.clock = &clock;
        return parts;
    }

    // Held by the fixture because parts() passes its address; the view, made after the fixture in
    // each test, is destroyed first.
    DayChangeNotifier days;
    int settingsMade = 0;
};

// One row: whether the settings are asked for, whether a dictation is running before the view is
// made, and whether the settings face is expected.
struct FaceCase {
    const char *name;
    bool settingsAsked;
    bool busy;
    bool settingsShown;
};

class FaceTable : public ::testing::TestWithParam<FaceCase> {};

// The four rows cover every combination; the settings show only in the asked-and-idle row.
TEST_P(FaceTable, ShowsTheSettingsOnlyWhenAskedAndNoDictationIsBusy)
{
    const FaceCase &c = GetParam();
    ViewFixture f;
    // Recording starts before the view exists, so the view finds the controller already busy at
    // construction.
    if (c.busy)
        f.startRecording(DictationKind::panel);
    f.state.setShowingSettings(c.settingsAsked);
    PanelView view(f.controller, f.state, f.parts());
    // The static check and the built view must agree on the face.
    EXPECT_EQ(PanelView::showsSettings(f.controller, f.state), c.settingsShown);
    EXPECT_EQ(view.isShowingSettings(), c.settingsShown);
    EXPECT_EQ(view.face() == view.settingsFace(), c.settingsShown);
    // The dictation face exists exactly when the settings are not shown.
    EXPECT_EQ(view.dictationFace() != nullptr, !c.settingsShown);
    // What the view found at its start is no change: the settings stay asked for.
    EXPECT_EQ(f.state.showingSettings(), c.settingsAsked);
}

// The last argument names each instance after its row, for example SettingsAskedWhileBusy.
INSTANTIATE_TEST_SUITE_P(Cases, FaceTable,
                         ::testing::Values(FaceCase{"Idle", false, false, false},
                                           FaceCase{"SettingsAsked", true, false, true},
                                           FaceCase{"Busy", false, true, false},
                                           FaceCase{"SettingsAskedWhileBusy", true, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PanelView, ADictationStartingInTheSettingsBringsTheDictationFaceForGood)
{
    ViewFixture f;
    PanelView view(f.controller, f.state, f.parts());
    f.state.setShowingSettings(true);
    ASSERT_TRUE(view.isShowingSettings());
    // Starting a dictation while the settings show switches the face and clears the state's flag,
    // so after the stream ends the view has no reason to return to the settings.
    f.startRecording(DictationKind::panel);
    EXPECT_FALSE(view.isShowingSettings());
    EXPECT_FALSE(f.state.showingSettings());
    f.stop();
    f.endStream();
    EXPECT_FALSE(view.isShowingSettings());
    // The settings view is made once and hidden, not made again.
    EXPECT_EQ(f.settingsMade, 1);
}

// After a visit to the settings the sidebar is a new one: the typed search is gone and today is
// read again from the clock.
TEST(PanelView, TheDictationFaceComesBackFreshFromTheSettings)
{
    ViewFixture f;
    f.addRecord(QStringLiteral("кот"));
    f.state.setSidebarOpen(true);
    PanelView view(f.controller, f.state, f.parts());
    view.resize(700, 500);
    view.show();
    HistorySidebar *sidebar = view.dictationFace()->sidebarSlot()->sidebar();
    ASSERT_NE(sidebar, nullptr);
    sidebar->searchField()->edit()->setText(QStringLiteral("кот"));
    const QDateTime firstToday = sidebar->today();

    // Thirty hours moves the clock past the day the first sidebar saw, so an equal today would
    // mean the old sidebar was reused.
    f.clock.advance(std::chrono::hours(30));
    f.state.setShowingSettings(true);
    // Going to the settings starts a fade; asking to come back at once and draining events lets it
    // finish on the dictation face.
    EXPECT_TRUE(view.isFading());
    f.state.setShowingSettings(false);
    drainEvents();
    HistorySidebar *again = view.dictationFace()->sidebarSlot()->sidebar();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->searchField()->text().isEmpty());
    EXPECT_EQ(again->today(), f.clock.now());
    EXPECT_NE(again->today(), firstToday);
}

TEST(PanelView, TheSidebarTakesItsSlotBesideTheMainColumnAndLeavesWhenClosed)
{
    ViewFixture f;
    PanelView view(f.controller, f.state, f.parts());
    view.resize(700, 500);
    view.show();
    SidebarSlot *slot = view.dictationFace()->sidebarSlot();
    // A closed slot takes no width and holds no sidebar widget.
    EXPECT_EQ(slot->width(), 0);
    EXPECT_EQ(slot->sidebar(), nullptr);

    // The plain setter carries no animation: the slot is at its end at once.
    f.state.setSidebarOpen(true);
    EXPECT_EQ(slot->openness(), 1);
    EXPECT_EQ(slot->width(), SidebarSlot::fullWidth());
    // QPointer turns null when the sidebar is deleted, which is how its removal is checked after
    // closing.
    QPointer<HistorySidebar> sidebar = slot->sidebar();
    ASSERT_TRUE(sidebar);
    // With a 700 by 500 view, the sidebar is 232 wide and the main column keeps a minimum of at
    // least 380 beside it.
    EXPECT_EQ(sidebar->width(), 232);
    EXPECT_GE(view.dictationFace()->mainColumn()->minimumWidth(), 380);

    f.state.setSidebarOpen(false);
    // The closed sidebar is deleted through deleteLater; sending the posted DeferredDelete events
    // runs that deletion before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(slot->width(), 0);
    EXPECT_FALSE(sidebar);
}

TEST(PanelView, AnOpenSidebarIsShownWithoutASlideWhenThePanelIsMade)
{
    ViewFixture f;
    f.state.setSidebarOpen(true);
    PanelView view(f.controller, f.state, f.parts());
    SidebarSlot *slot = view.dictationFace()->sidebarSlot();
    EXPECT_EQ(slot->openness(), 1);
    EXPECT_EQ(slot->width(), SidebarSlot::fullWidth());
}

// Opening a record marks it as copied in the state, which shows the view sets up the copy
// reactions as well.
TEST(PanelView, ReactsToCopiesWithTheFlash)
{
    ViewFixture f;
    const Transcript record = f.addRecord(QStringLiteral("кот"));
    PanelView view(f.controller, f.state, f.parts());
    f.controller.open(record);
    EXPECT_EQ(f.state.copied(), CopyTarget::record(record.id));
}

} // namespace
} // namespace quorvel::ui
