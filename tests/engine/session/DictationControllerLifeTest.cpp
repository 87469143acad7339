/*
 * Tests DictationController over a session's life. The areas covered are the deferred start, how
 * growing final text is appended to the editable text, and mode hot keys registered for quick
 * dictations and released at stop. Others are the kind resolution of pending dictations, hot-key
 * conflict errors and the capture of the front application's context. The rest are cancel versus
 * finishing early, operations in the wrong phase, toggle and Escape, and an unsaved edit met by
 * toggle or start. Each test uses a fresh ControllerFixture and calls drainEvents to let the
 * controller's queued steps run.
 */
#include "ControllerFixture.h"

#include "base/Localization.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using Kind = DictationKind;
using Phase = DictationPhase;
using ::testing::ElementsAre;

// Each mode gets a fresh UUID, a 1-based name and a 0-based instruction. Only the count matters to
// the tests.
QList<CustomMode> customModes(int count)
{
    QList<CustomMode> modes;
    for (int i = 0; i < count; ++i)
        modes.append({QUuid::createUuid(), QStringLiteral("Режим %1").arg(i + 1), QStringLiteral("Сделай %1").arg(i)});
    return modes;
}

// Keeps registerHotKey calls except those ending in " 53/0". mid(15) skips "registerHotKey " (15
// characters), leaving "code/modifiers". The result matches modeKeyIDs, as the counts below show.
QStringList registrations(const QStringList &calls)
{
    QStringList found;
    for (const QString &call : calls)
        if (call.startsWith(QStringLiteral("registerHotKey")) && !call.endsWith(QStringLiteral(" 53/0")))
            found << call.mid(15);
    return found;
}

TEST(DictationControllerLifeTest, StartWaitsForTheNextTurnAndThenRecords)
{
    ControllerFixture f;
    f.controller.start(Kind::panel);
    // start only enters the starting phase and announces it. Nothing reaches the fake until the
    // event loop turns.
    EXPECT_EQ(f.controller.phase(), Phase::starting());
    EXPECT_TRUE(f.fake.calls.isEmpty());
    EXPECT_THAT(f.notes, ElementsAre("stateChange"));
    drainEvents();
    EXPECT_EQ(f.controller.phase(), Phase::recording());
    EXPECT_EQ(f.controller.startedAt(), f.clock.now());
    EXPECT_EQ(f.sounds(), QStringList{"Tink"});
    // The turn brings a second state change and opens the panel. The context of the front
    // application is captured at this point.
    EXPECT_THAT(f.notes, ElementsAre("stateChange", "stateChange", "showPanel"));
    EXPECT_EQ(f.controller.contextBundleID(), "gedit");
    EXPECT_EQ(f.controller.contextAppName(), "Gedit");
}

TEST(DictationControllerLifeTest, ApplyAppendsOnlyTheGrowthOfTheFinalText)
{
    struct Step {
        QString final;
        QString live;
        QString editText;
        qsizetype consumed;
    };
    // The third step's shorter final changes neither editText nor consumed, because only growth
    // past consumed is appended, while live still updates. consumed counts characters as seen, so
    // the emoji with its tone and the flag add 2, taking 6 to 8.
    const QList<Step> steps = {
        {"абв", "г", "абв", 3},
        {"абвгде", "", "абвгде", 6},
        {"абв", "ж", "абвгде", 6},
        // A flag and an emoji with a skin tone count one character each.
        {"абвгде👍🏽🇷🇺", "", "абвгде👍🏽🇷🇺", 8},
        {"абвгде👍🏽🇷🇺!", "", "абвгде👍🏽🇷🇺!", 9},
    };
    ControllerFixture f;
    f.startRecording(Kind::panel);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.final.toStdString());
        f.say(step.final, step.live);
        EXPECT_EQ(f.controller.editText(), step.editText);
        EXPECT_EQ(f.controller.consumed(), step.consumed);
        EXPECT_EQ(f.controller.liveText(), step.live);
    }
}

TEST(DictationControllerLifeTest, UserEditsSurviveLaterGrowth)
{
    ControllerFixture f;
    f.startRecording(Kind::panel);
    f.say("Привет");
    f.controller.setEditText("Здравствуй");
    f.say("Привет, мир");
    // Only the growth past the consumed "Привет", which is ", мир", is appended, and it goes onto
    // the user's edit.
    EXPECT_EQ(f.controller.editText(), "Здравствуй, мир");
}

TEST(DictationControllerLifeTest, ModeKeysFollowTheChoicesWithTheQuickKeysModifiers)
{
    struct Case {
        int customModes;
        QStringList keys;
    };
    const quint32 option = HotKey::optionMask;
    auto key = [option](int code) { return QStringLiteral("%1/%2").arg(code).arg(option); };
    // Keys read "code/option mask". Going from 2 custom modes to 7 adds only three keys, 6 to 9,
    // so not every custom mode gets a key.
    const QList<Case> cases = {
        {2, {key(18), key(19), key(20), key(21), key(23), key(22)}},
        {7, {key(18), key(19), key(20), key(21), key(23), key(22), key(26), key(28), key(25)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.customModes);
        ControllerFixture f;
        f.settings.setCustomModes(customModes(c.customModes));
        f.startRecording(Kind::quick);
        EXPECT_EQ(registrations(f.fake.calls), c.keys);
        EXPECT_EQ(f.controller.modeKeyIDs().size(), c.keys.size());
        // The session releases them with its Escape key.
        EXPECT_EQ(f.controller.session()->hotKeys().size(), c.keys.size() + 1);

        f.stop();
        EXPECT_TRUE(f.controller.modeKeyIDs().isEmpty());
        EXPECT_EQ(f.controller.session()->hotKeys().size(), 1);
        // After the stop only the Escape key is held, and the badge shows processing while the
        // stream finishes.
        EXPECT_EQ(f.controller.phase(), Phase::finishing());
        EXPECT_EQ(f.controller.badge().state().kind(), BadgeState::Kind::processing);
    }
}

TEST(DictationControllerLifeTest, RefusedModeKeyIsSkipped)
{
    ControllerFixture f;
    // The fake refuses code 19, which then gets no ID, leaving 3.
    f.fake.refusedKeys = {19};
    f.startRecording(Kind::quick);
    EXPECT_EQ(f.controller.modeKeyIDs().size(), 3);
}

TEST(DictationControllerLifeTest, DigitKeyChoosesTheModeForTheContextAndRelabelsTheBadge)
{
    ControllerFixture f;
    f.startRecording(Kind::quick);
    EXPECT_EQ(f.controller.badge().state().label(), "Как есть");
    // The second mode key picks cleanup. It is stored both as the general mode and for the
    // captured context gedit, and the badge label follows.
    f.fake.pressHotKey(f.controller.modeKeyIDs()[1]);
    EXPECT_EQ(f.settings.mode(), ModeChoice::builtIn(ProcessingMode::cleanup));
    EXPECT_EQ(f.settings.modeForApp(QStringLiteral("gedit")), ModeChoice::builtIn(ProcessingMode::cleanup));
    EXPECT_EQ(f.controller.badge().state().label(), "Чистка");
}

TEST(DictationControllerLifeTest, KindResolvedWhileStartingIsAnnouncedAtOnceAndAgainWhenRecording)
{
    ControllerFixture f;
    f.settings.setCustomModes(customModes(2));
    f.fake.accessGate.emplace();
    f.controller.start(Kind::pending);
    drainEvents();
    EXPECT_EQ(f.controller.phase(), Phase::starting());
    // Resolving during starting already registers the mode keys, shows the badge and announces the
    // quick start.
    f.controller.resolveKind(Kind::quick);
    // No session hot keys exist yet besides these: the microphone is not open.
    EXPECT_EQ(registrations(f.fake.calls).size(), 6);
    EXPECT_EQ(f.badgeSeen(), "recording shown");
    EXPECT_EQ(f.notes.count("quickStart"), 1);

    f.fake.accessGate->set();
    drainEvents();
    EXPECT_EQ(f.controller.phase(), Phase::recording());
    // Reaching recording registers the mode keys again, for 12 calls, and announces the quick
    // start a second time.
    EXPECT_EQ(registrations(f.fake.calls).size(), 12);
    EXPECT_EQ(f.notes.count("quickStart"), 2);
    // The first registration was given back: six keys are held in the end.
    EXPECT_EQ(f.fake.calls.filter("unregisterHotKey").size(), 6);
    EXPECT_EQ(f.controller.modeKeyIDs().size(), 6);
    // Six mode keys plus the session's Escape.
    EXPECT_EQ(f.controller.session()->hotKeys().size(), 7);
}

TEST(DictationControllerLifeTest, PendingDictationAnnouncesNothingUntilResolved)
{
    ControllerFixture f;
    // While the kind is pending, neither the panel nor the badge appears.
    f.startRecording(Kind::pending);
    EXPECT_FALSE(f.notes.contains("showPanel"));
    EXPECT_EQ(f.badgeSeen(), "—");
    f.controller.resolveKind(Kind::panel);
    EXPECT_TRUE(f.notes.contains("showPanel"));
    // Decided once: a later resolution changes nothing.
    f.controller.resolveKind(Kind::quick);
    EXPECT_EQ(f.controller.kind(), Kind::panel);
}

TEST(DictationControllerLifeTest, HotKeyConflictsNameEveryKeyAndClearOnlyTheirOwnError)
{
    ControllerFixture f;
    // The error names every conflicting key, joined by ", ", and opens the panel.
    f.controller.reportHotKeyConflicts({"⌥R", "⌃⌥R"});
    EXPECT_EQ(f.controller.phase(),
              Phase::error({"Сочетание ⌥R, ⌃⌥R занято другой программой — назначьте другое в настройках.",
                            DictationFailure::Cause::hotKeys()}));
    EXPECT_THAT(f.notes, ElementsAre("stateChange", "showPanel"));
    // An empty report clears only an error caused by hot keys.
    f.controller.reportHotKeyConflicts({});
    EXPECT_EQ(f.controller.phase(), Phase::idle());

    // Another error stays.
    f.dictate(Kind::panel, QString());
    // An empty dictation leaves a dictation error, which an empty conflict report must leave in
    // place.
    ASSERT_EQ(f.controller.phase().failure->cause, DictationFailure::Cause::dictation());
    f.controller.reportHotKeyConflicts({});
    EXPECT_EQ(f.controller.phase().failure->message, "Ничего не распознано");

    // While busy nothing changes.
    f.startRecording(Kind::panel);
    // While recording, a conflict report leaves the phase as it is.
    f.controller.reportHotKeyConflicts({"⌥R"});
    EXPECT_EQ(f.controller.phase(), Phase::recording());
}

TEST(DictationControllerLifeTest, OwnWindowInFrontKeepsThePreviousContext)
{
    ControllerFixture f;
    // The fixture's ownProcessID is 1. A front application with that process ID, or no front
    // application at all, leaves the captured gedit context unchanged.
    f.controller.captureContext();
    f.frontmost->app = RunningApplication{1, QStringLiteral("quorvel"), QStringLiteral("Quorvel")};
    f.controller.captureContext();
    EXPECT_EQ(f.controller.contextBundleID(), "gedit");
    f.frontmost->app.reset();
    f.controller.captureContext();
    EXPECT_EQ(f.controller.contextAppName(), "Gedit");
}

TEST(DictationControllerLifeTest, CancelWhileFinishingFinishesEarlyWhileRecordingOnlyCancels)
{
    struct Case {
        bool stopFirst;
        bool finishingEarly;
        QString editText;
    };
    // After a stop, a cancel finishes early and keeps the text. During recording it only cancels,
    // clearing the edit text. Neither case pastes.
    for (const Case &c : {Case{true, true, "Текст"}, Case{false, false, ""}}) {
        SCOPED_TRACE(c.stopFirst);
        ControllerFixture f;
        f.startRecording(Kind::quick);
        f.say("Текст");
        if (c.stopFirst)
            f.stop();
        const std::shared_ptr<DictationSession> session = f.controller.session();
        f.controller.cancel();
        EXPECT_EQ(session->finishingEarly(), c.finishingEarly);
        drainEvents();
        EXPECT_EQ(f.controller.phase(), Phase::idle());
        EXPECT_EQ(f.controller.editText(), c.editText);
        EXPECT_TRUE(f.fake.inserts.isEmpty());
    }
}

// The panel's Escape while the session has not had its first turn yet.
TEST(DictationControllerLifeTest, ACancelInTheTurnOfTheStartEndsTheSessionAndTheNextStartWorks)
{
    ControllerFixture f;
    // The cancel comes before the first turn, so the microphone is never opened and nothing is
    // recorded.
    f.controller.start(Kind::panel);
    const std::shared_ptr<DictationSession> session = f.controller.session();
    f.controller.cancel();
    drainEvents();
    EXPECT_EQ(f.controller.phase(), Phase::idle());
    EXPECT_EQ(f.controller.session(), nullptr);
    EXPECT_FALSE(f.controller.isBusy());
    EXPECT_FALSE(f.fake.calls.join(" ").contains(QStringLiteral("openMicrophone")));
    EXPECT_TRUE(f.history.items().isEmpty()) << "nothing was said";

    f.controller.start(Kind::panel);
    // A fresh session object, so the ended one is not reused.
    EXPECT_NE(f.controller.session(), session);
    drainEvents();
    EXPECT_EQ(f.controller.phase(), Phase::recording());
}

TEST(DictationControllerLifeTest, WrongPhaseOperationsDoNothing)
{
    ControllerFixture f;
    // cancel and stop while idle, start while recording, and toggle while finishing all change
    // nothing.
    f.controller.cancel();
    f.controller.stopSession();
    EXPECT_EQ(f.controller.phase(), Phase::idle());
    f.startRecording(Kind::panel);
    const auto session = f.controller.session();
    f.controller.start(Kind::quick);
    EXPECT_EQ(f.controller.session(), session);
    EXPECT_EQ(f.controller.kind(), Kind::panel);
    f.stop();
    f.controller.toggle();
    EXPECT_EQ(f.controller.phase(), Phase::finishing());
}

TEST(DictationControllerLifeTest, ToggleStopsARecordingAndEscapeCancelsIt)
{
    ControllerFixture f;
    f.startRecording(Kind::panel);
    f.controller.toggle();
    EXPECT_EQ(f.controller.phase(), Phase::finishing());
    f.endStream();

    f.startRecording(Kind::panel);
    f.say("Отмена");
    // The session's Escape key was the last one registered.
    f.fake.pressHotKey(*f.fake.lastHotKey);
    drainEvents();
    EXPECT_EQ(f.controller.phase(), Phase::idle());
    EXPECT_TRUE(f.history.items().first().cancelled);
}

TEST(DictationControllerLifeTest, ToggleWithUnsavedEditWaitsButAStartSavesTheEditSilently)
{
    ControllerFixture f;
    f.dictate(Kind::panel, "Первый");
    f.controller.setEditText("Первый, исправленный");
    f.notes.clear();

    // With an unsaved edit, toggle only sets a pending action and shows the panel, and the phase
    // stays idle.
    f.controller.toggle();
    EXPECT_TRUE(f.controller.hasPendingAction());
    EXPECT_THAT(f.notes, ElementsAre("showPanel"));
    EXPECT_EQ(f.controller.phase(), Phase::idle());

    f.controller.clearPendingAction();
    const qint64 copies = f.fake.pasteboard->changeCount();
    // A new start saves the edit as the record's version without touching the clipboard, whose
    // changeCount is unchanged, and no record is current any more.
    f.startRecording(Kind::pending);
    EXPECT_EQ(f.history.items().first().versions.size(), 1);
    EXPECT_EQ(f.history.items().first().versions.first().text, "Первый, исправленный");
    EXPECT_EQ(f.fake.pasteboard->changeCount(), copies);
    EXPECT_EQ(f.controller.currentID(), std::nullopt);
}

} // namespace
} // namespace quorvel::test
