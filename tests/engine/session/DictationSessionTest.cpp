/*
 * Tests DictationSession, which runs one dictation as a task. In order, it gets a device token,
 * asks for microphone access, opens the microphone, begins an activity, registers a hot key and
 * starts recognition. It then forwards recognition results as events until the stream ends, fails
 * or the task is cancelled. SessionRun owns the fake dependencies, a manual clock and the session,
 * and it spawns run() with a stop token and captures its outcome. The exit table checks each way
 * out against its Outcome and the exact call list, so that whatever was acquired is released and
 * the session's hot keys end empty.
 */
#include "RecordingDependencies.h"

#include "base/async/TaskHandle.h"
#include "core/api/ServerError.h"
#include "engine/audio/Microphone.h"
#include "engine/recognition/RecognitionError.h"
#include "engine/session/DictationSession.h"
#include "support/Capture.h"
#include "support/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {
namespace {

using Event = DictationSession::Event;
using Outcome = DictationSession::Outcome;
using Kind = DictationSession::Outcome::Kind;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// releaseAfterMicrophone lists the release calls in the order the session makes them. opening is
// the exact call sequence up to starting recognition with the fake's token.
const QStringList releaseAfterMicrophone = {"microphone.stop", "endActivity 1", "unregisterHotKey 1"};
const QStringList opening = {"deviceToken",     "microphoneAccess",    "openMicrophone default",
                             "beginActivity 1", "registerHotKey 53/0", "recognize token-1"};

// One session run on the event loop, with the recording fake behind it.
class SessionRun {
public:
    SessionRun()
    {
        // The event callback appends to events, and the manual clock lets tests fix durations
        // exactly. No microphone id is given, so the default device is opened.
        session = std::make_shared<DictationSession>(
            fake.record(), std::nullopt, [this](Event event) { events.append(event); }, clock);
    }

    void start()
    {
        // The lambda holds its own shared_ptr, so the session lives as long as the task.
        // drainEvents then runs the opening steps until the session waits on a gate or on the
        // result stream.
        std::shared_ptr<DictationSession> running = session;
        task = spawn([running, this](std::stop_token stop) { return running->run([this] { ++escapes; }, stop); });
        outcome = capture(task.result());
        drainEvents();
    }

    Outcome finish()
    {
        // Waits until the captured outcome is done. A task that ended without a value becomes a
        // failure outcome so that comparisons against rows still work.
        EXPECT_TRUE(runUntil([this] { return outcome->done; }));
        if (!outcome->value)
            return Outcome::failure(QStringLiteral("no value"), std::nullopt);
        return *outcome->value;
    }

    Channel<Recognition>::Sender &results() { return *fake.results; }

    RecordingDependencies fake;
    ManualClock clock;
    std::shared_ptr<DictationSession> session;
    QList<Event> events;
    TaskHandle<Outcome> task;
    std::shared_ptr<Captured<Outcome>> outcome;
    // Counts the calls of the escape callback passed to run().
    int escapes = 0;
};

// Drives a full recording: a partial result while recording, a 2.5 s clock advance, stop(), then
// the final result. stop() asks for the frontmost app and stops the microphone, and the release
// stops it again, so microphone.stop appears twice. The events arrive as recording, the partial
// update, finishing after stop, and the final update.
TEST(DictationSessionTest, CallsItsDependenciesInOrderAndReleasesAtTheEnd)
{
    SessionRun run;
    run.start();
    ASSERT_THAT(run.fake.calls, ElementsAreArray(opening));
    run.results().push({QStringLiteral("Привет"), QStringLiteral(" ми")});
    drainEvents();
    run.clock.advance(std::chrono::milliseconds(2500));
    run.session->stop();
    run.results().push({QStringLiteral("Привет мир"), QString()});
    run.results().finish();

    EXPECT_EQ(run.finish(), Outcome::of(Kind::completed));
    QStringList expected = opening;
    expected << "frontmostApp"
             << "microphone.stop" << releaseAfterMicrophone;
    EXPECT_THAT(run.fake.calls, ElementsAreArray(expected));
    EXPECT_THAT(run.events, ElementsAre(Event::recording(), Event::update({"Привет", " ми"}), Event::finishing(),
                                        Event::update({"Привет мир", ""})));
    EXPECT_EQ(run.session->duration(), 2.5);
    EXPECT_EQ(run.session->stoppedInApp(), 4242);
    EXPECT_TRUE(run.session->hotKeys().isEmpty());
}

// Pressing the last registered hot key runs the escape callback. The task is then cancelled so
// that run() returns.
TEST(DictationSessionTest, EscapeKeyCallsTheGivenCallback)
{
    SessionRun run;
    run.start();
    ASSERT_TRUE(run.fake.lastHotKey);
    run.fake.pressHotKey(*run.fake.lastHotKey);
    EXPECT_EQ(run.escapes, 1);
    run.task.cancel();
    EXPECT_EQ(run.finish(), Outcome::of(Kind::cancelled));
}

// Every way out of a dictation, what it gives and what it releases.
struct ExitCase {
    // setUp runs before start() and drive runs after it, and either may be empty. calls is the
    // complete expected call list.
    const char *name;
    std::function<void(SessionRun &)> setUp;
    std::function<void(SessionRun &)> drive;
    Outcome outcome;
    QStringList calls;
};

// Cancels first and only then opens the gate, so that the session meets the cancellation as soon
// as the awaited step resumes.
void cancelThenOpen(SessionRun &run, SharedResult<> &gate)
{
    run.task.cancel();
    gate.set();
}

// Without a token the session stops after asking for it and releases nothing. A cancellation while
// a gate holds ends as cancelled even where the gated answer would have been a refusal. Once
// recording has begun, every exit releases the microphone, the activity and the hot key. A server
// error keeps its code in the failure.
std::vector<ExitCase> exitCases()
{
    // The full call list for any exit after recognition has started.
    const QStringList recorded = QStringList(opening) << releaseAfterMicrophone;
    return {
        {"no token",
         [](SessionRun &run) { run.fake.token.reset(); },
         {},
         Outcome::of(Kind::signedOut),
         {"deviceToken"}},
        {"no token, cancelled while asking",
         [](SessionRun &run) {
             run.fake.token.reset();
             run.fake.tokenGate.emplace();
         },
         [](SessionRun &run) { cancelThenOpen(run, *run.fake.tokenGate); },
         Outcome::of(Kind::cancelled),
         {"deviceToken"}},
        {"cancelled after the token",
         [](SessionRun &run) { run.fake.tokenGate.emplace(); },
         [](SessionRun &run) { cancelThenOpen(run, *run.fake.tokenGate); },
         Outcome::of(Kind::cancelled),
         {"deviceToken"}},
        {"permission refused",
         [](SessionRun &run) { run.fake.microphoneGranted = false; },
         {},
         Outcome::of(Kind::noMicrophoneAccess),
         {"deviceToken", "microphoneAccess"}},
        {"permission refused, cancelled while asking",
         [](SessionRun &run) {
             run.fake.microphoneGranted = false;
             run.fake.accessGate.emplace();
         },
         [](SessionRun &run) { cancelThenOpen(run, *run.fake.accessGate); },
         Outcome::of(Kind::cancelled),
         {"deviceToken", "microphoneAccess"}},
        {"cancelled after permission",
         [](SessionRun &run) { run.fake.accessGate.emplace(); },
         [](SessionRun &run) { cancelThenOpen(run, *run.fake.accessGate); },
         Outcome::of(Kind::cancelled),
         {"deviceToken", "microphoneAccess"}},
        {"results complete",
         {},
         [](SessionRun &run) { run.results().finish(); },
         Outcome::of(Kind::completed),
         recorded},
        {"cancelled while recording",
         {},
         [](SessionRun &run) { run.task.cancel(); },
         Outcome::of(Kind::cancelled),
         recorded},
        {"cancelled while finishing early",
         {},
         [](SessionRun &run) {
             run.session->setFinishingEarly(true);
             run.task.cancel();
         },
         Outcome::of(Kind::finishedEarly),
         recorded},
        {"stream ended normally after the cancellation",
         {},
         [](SessionRun &run) {
             // Both steps happen before the session resumes, and the outcome is cancelled rather
             // than completed.
             run.results().finish();
             run.task.cancel();
         },
         Outcome::of(Kind::cancelled),
         recorded},
        {"stream ended with a cancellation error while finishing early",
         {},
         [](SessionRun &run) {
             // With the flag set, a Cancelled error from the stream counts as finishing early.
             run.session->setFinishingEarly(true);
             run.results().fail(Cancelled());
         },
         Outcome::of(Kind::finishedEarly),
         recorded},
        {"cannot connect",
         {},
         [](SessionRun &run) { run.results().fail(RecognitionError::cannotConnect()); },
         Outcome::failure(RecognitionError::cannotConnect().errorDescription(), std::nullopt),
         recorded},
        {"microphone gone",
         {},
         [](SessionRun &run) { run.results().fail(MicrophoneError(MicrophoneError::Kind::disconnected)); },
         Outcome::failure(MicrophoneError(MicrophoneError::Kind::disconnected).errorDescription(), std::nullopt),
         recorded},
        {"server error",
         {},
         [](SessionRun &run) { run.results().fail(RecognitionError::server("busy")); },
         Outcome::failure(RecognitionError::server("busy").errorDescription(), QStringLiteral("busy")),
         recorded},
        {"session revoked",
         {},
         [](SessionRun &run) { run.results().fail(RecognitionError::server("device_revoked")); },
         Outcome::failure(RecognitionError::server("device_revoked").errorDescription(),
                          QStringLiteral("device_revoked")),
         QStringList(opening) << "signedOut" << releaseAfterMicrophone},
        {"unauthorized while cancelled",
         {},
         [](SessionRun &run) {
             // Because cancellation comes before the unauthorized error, there is no signedOut
             // call and the outcome is cancelled.
             run.task.cancel();
             run.results().fail(RecognitionError::server("unauthorized"));
         },
         Outcome::of(Kind::cancelled),
         recorded},
    };
}

TEST(DictationSessionTest, EveryExitGivesItsOutcomeAndReleasesWhatWasTaken)
{
    for (const ExitCase &row : exitCases()) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh SessionRun so that no fake state carries over between rows.
        SessionRun run;
        if (row.setUp)
            row.setUp(run);
        run.start();
        if (row.drive)
            row.drive(run);
        EXPECT_EQ(run.finish(), row.outcome);
        EXPECT_THAT(run.fake.calls, ElementsAreArray(row.calls));
        EXPECT_TRUE(run.session->hotKeys().isEmpty());
    }
}

TEST(DictationSessionTest, RevokedSessionSignsOutOnlyOnce)
{
    SessionRun run;
    run.start();
    // An unauthorized server error leads to exactly one signedOut call.
    run.results().fail(RecognitionError::server("unauthorized"));
    run.finish();
    EXPECT_EQ(run.fake.count("signedOut"), 1);
}

// stop() called before access is granted has no visible effect at first. Once the gate opens, the
// session emits recording and finishing together and asks for the frontmost app once. It stops the
// microphone before starting recognition and sets stoppedAt equal to startedAt, so the duration is
// 0 even though 3 s passed on the clock.
TEST(DictationSessionTest, StopBeforeTheMicrophoneOpensStopsAsSoonAsItOpens)
{
    SessionRun run;
    run.fake.accessGate.emplace();
    run.start();
    run.session->stop();
    run.session->stop();
    EXPECT_EQ(run.fake.count("frontmostApp"), 0);
    EXPECT_TRUE(run.events.isEmpty());

    run.clock.advance(std::chrono::seconds(3));
    run.fake.accessGate->set();
    drainEvents();
    EXPECT_THAT(run.events, ElementsAre(Event::recording(), Event::finishing()));
    EXPECT_EQ(run.fake.count("frontmostApp"), 1);
    EXPECT_EQ(run.session->stoppedAt(), run.session->startedAt());
    // The stop came before the results were asked for: the microphone is already stopped then.
    EXPECT_LT(run.fake.calls.indexOf("microphone.stop"), run.fake.calls.indexOf("recognize token-1"));

    run.results().finish();
    EXPECT_EQ(run.finish(), Outcome::of(Kind::completed));
    EXPECT_EQ(run.session->duration(), 0.0);
}

// The second stop neither asks for the app again nor emits a second finishing event. The two
// microphone stops come from the first stop() and from the release.
TEST(DictationSessionTest, SecondStopDoesNothing)
{
    SessionRun run;
    run.start();
    run.session->stop();
    run.session->stop();
    EXPECT_EQ(run.fake.count("frontmostApp"), 1);
    EXPECT_EQ(run.events.count(Event::finishing()), 1);
    run.results().finish();
    run.finish();
    EXPECT_EQ(run.fake.microphoneStops, 2);
}

// When the escape key cannot be registered, the session records anyway, keeps no hot key and
// unregisters none. Without a stop, only the recording and one update event occur.
TEST(DictationSessionTest, RefusedEscapeKeyStillRecords)
{
    SessionRun run;
    run.fake.refusedKeys = {HotKey::keyCodeEscape};
    run.start();
    EXPECT_TRUE(run.session->hotKeys().isEmpty());
    run.results().push({"раз", ""});
    run.results().finish();
    EXPECT_EQ(run.finish(), Outcome::of(Kind::completed));
    EXPECT_FALSE(run.fake.calls.join(',').contains("unregisterHotKey"));
    EXPECT_EQ(run.events.size(), 2);
}

// Hot keys appended to the session's list during recording are unregistered after its own key, in
// list order, as the last three calls.
TEST(DictationSessionTest, HotKeysAddedByTheControllerAreReleasedInOrder)
{
    SessionRun run;
    run.start();
    run.session->hotKeys().append({7, 9});
    run.results().finish();
    run.finish();
    EXPECT_THAT(run.fake.calls.mid(run.fake.calls.size() - 3),
                ElementsAre("unregisterHotKey 1", "unregisterHotKey 7", "unregisterHotKey 9"));
}

// duration() is empty before recording starts. While running it counts from the start to the
// clock's current time (1.2 after 1200 ms), and it is clamped to 0 once the clock is set back 60
// s.
TEST(DictationSessionTest, DurationIsNoneBeforeRecordingCountsToNowAndNeverNegative)
{
    SessionRun run;
    EXPECT_EQ(run.session->duration(), std::nullopt);
    run.start();
    run.clock.advance(std::chrono::milliseconds(1200));
    EXPECT_EQ(run.session->duration(), 1.2);
    run.clock.set(run.clock.now().addSecs(-60));
    EXPECT_EQ(run.session->duration(), 0.0);
    run.task.cancel();
    run.finish();
}

// Runs the session directly with a default stop token instead of a task. The test waits until the
// fake's result sender exists, meaning recognition has started, before ending the stream. It then
// checks that the chosen device id reached openMicrophone.
TEST(DictationSessionTest, PassesTheChosenMicrophone)
{
    RecordingDependencies fake;
    DictationSession session(fake.record(), QStringLiteral("usb-mic"), [](Event) {});
    auto outcome = capture(session.run({}, std::stop_token{}));
    ASSERT_TRUE(runUntil([&] { return fake.results.has_value(); }));
    fake.results->finish();
    ASSERT_TRUE(runUntil([&] { return outcome->done; }));
    EXPECT_TRUE(fake.calls.contains("openMicrophone usb-mic"));
}

} // namespace
} // namespace quorvel::test
