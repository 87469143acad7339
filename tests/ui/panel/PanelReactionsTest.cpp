#include "ui/support/PanelFixture.h"

#include "ui/kit/Motion.h"
#include "ui/panel/PanelReactions.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

using namespace std::chrono_literals;
using quorvel::test::drainEvents;
using test::PanelFixture;

// The flash ends on the next turn, so that a second flash of the same target is a new change.
PanelStateTiming instantFlash()
{
    return PanelStateTiming{0ms};
}

// Flashes started: changes of `copied` that carry the flash's animation.
int flashesStarted(const QSignalSpy &spy)
{
    int count = 0;
    for (const QList<QVariant> &arguments : spy)
        if (arguments.first().value<std::chrono::milliseconds>() == motion().highlight)
            ++count;
    return count;
}

TEST(PanelReactions, ADictationThatStartsClosesTheSettings)
{
    PanelFixture f;
    PanelReactions reactions(f.controller, f.state);
    QStringList settingsChanges;
    f.state.onSettingsChange = [&](bool showing) { settingsChanges << (showing ? "shown" : "hidden"); };
    f.state.setShowingSettings(true);
    f.startRecording(DictationKind::panel);
    EXPECT_FALSE(f.state.showingSettings());
    // Opening the settings again while still busy is not a new start: nothing closes them.
    f.state.setShowingSettings(true);
    f.stop();
    EXPECT_TRUE(f.state.showingSettings());
    f.endStream();
    EXPECT_TRUE(f.state.showingSettings());
    EXPECT_EQ(settingsChanges, (QStringList{"shown", "hidden", "shown"}));
}

TEST(PanelReactions, ABusyDictationFoundAtTheStartChangesNothing)
{
    PanelFixture f;
    f.startRecording(DictationKind::panel);
    f.state.setShowingSettings(true);
    PanelReactions reactions(f.controller, f.state);
    f.stop();
    EXPECT_TRUE(f.state.showingSettings());
}

TEST(PanelReactions, AnActionWaitingBehindAnUnsavedEditClosesTheSettings)
{
    PanelFixture f;
    const Transcript first = f.addRecord(QStringLiteral("один"));
    const Transcript second = f.addRecord(QStringLiteral("два"));
    f.controller.open(first);
    f.controller.setEditText(QStringLiteral("один и правка"));
    PanelReactions reactions(f.controller, f.state);
    f.state.setShowingSettings(true);
    f.controller.open(second);
    ASSERT_TRUE(f.controller.hasPendingAction());
    EXPECT_FALSE(f.state.showingSettings());
    // A second waiting action replaces the first: the flag stays set, no new edge.
    f.state.setShowingSettings(true);
    f.controller.toggle();
    EXPECT_TRUE(f.controller.hasPendingAction());
    EXPECT_TRUE(f.state.showingSettings());
}

TEST(PanelReactions, EveryCopyFlashesAlsoTwiceTheSameTarget)
{
    PanelFixture f(instantFlash());
    const Transcript record = f.addRecord(QStringLiteral("один"));
    f.controller.copy(QStringLiteral("старое"), CopyTarget::record(record.id));
    PanelReactions reactions(f.controller, f.state);
    QSignalSpy copied(&f.state, &PanelState::copiedChanged);
    // The copy made before the view existed is not flashed.
    drainEvents();
    EXPECT_EQ(flashesStarted(copied), 0);

    f.controller.copy(QStringLiteral("один"), CopyTarget::record(record.id));
    EXPECT_EQ(f.state.copied(), CopyTarget::record(record.id));
    drainEvents();
    f.controller.copy(QStringLiteral("один"), CopyTarget::record(record.id));
    drainEvents();
    f.controller.copy(QStringLiteral("один"), CopyTarget::source(record.id));
    drainEvents();
    EXPECT_EQ(flashesStarted(copied), 3);
}

TEST(PanelReactions, AsksForHeightOnlyWhenTheShownRecordComesToHaveVersions)
{
    PanelFixture f;
    f.watchHeight();
    const Transcript plain = f.addRecord(QStringLiteral("без версий"));
    const Transcript rewritten = f.addRecord(QStringLiteral("с версией"));
    f.addVersion(rewritten.id, QStringLiteral("С версией."));
    const Transcript another = f.addRecord(QStringLiteral("ещё с версией"));
    f.addVersion(another.id, QStringLiteral("Ещё с версией."));

    // A record with versions shown at the start asks nothing.
    f.controller.open(rewritten);
    PanelReactions reactions(f.controller, f.state);
    drainEvents();
    EXPECT_TRUE(f.heights.isEmpty());

    // A saved edit becomes a version of the shown record, through the controller as the panel saves it.
    const auto saveEdit = [&](const QString &text) {
        f.controller.setEditText(text);
        f.controller.saveEdit(false);
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        int expectedRequests;
    };
    const std::vector<Step> steps{
        {"between two records with versions", [&] { f.controller.open(another); }, 0},
        {"to a record without versions", [&] { f.controller.open(plain); }, 0},
        {"back to a record with versions", [&] { f.controller.open(rewritten); }, 1},
        {"a saved edit of it", [&] { saveEdit(QStringLiteral("Вторая.")); }, 1},
        {"to the plain record", [&] { f.controller.open(plain); }, 1},
        {"its first version, a saved edit", [&] { saveEdit(QStringLiteral("Без версий.")); }, 2},
        {"deleted", [&] { f.controller.deleteTranscript(plain.id); }, 2},
        {"a record with versions after none", [&] { f.controller.open(another); }, 3},
    };
    for (const Step &step : steps) {
        step.act();
        drainEvents();
        EXPECT_EQ(f.heights.size(), step.expectedRequests) << step.what;
    }
    for (const double height : f.heights)
        EXPECT_EQ(height, PanelReactions::expandedPanelHeight);
}

TEST(PanelReactions, ARewriteOfTheShownRecordAsksForHeightBeforeItsVersion)
{
    PanelFixture f;
    f.watchHeight();
    f.fake.processGate.emplace();
    f.fake.processAnswer = [](const QString &text, const ProcessingRequest &) { return text + QStringLiteral("!"); };
    const Transcript record = f.addRecord(QStringLiteral("привет"));
    f.controller.open(record);
    PanelReactions reactions(f.controller, f.state);
    f.controller.processCurrent(ModeChoice::builtIn(ProcessingMode::cleanup));
    drainEvents();
    EXPECT_EQ(f.heights, QList<double>{540});
    // The job ends with a version: still true, no second request.
    f.fake.processGate->set();
    drainEvents();
    EXPECT_EQ(f.heights, QList<double>{540});
}

} // namespace
} // namespace quorvel::ui
