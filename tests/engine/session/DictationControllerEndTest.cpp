/*
 * Tests how DictationController ends a dictation and what each ending leaves behind. runTo drives
 * a fresh ControllerFixture to one of six endings. It either sets up the fake before the start (no
 * token, microphone refused) or acts after speech (stop and end the stream, stop then cancel,
 * cancel, fail the stream). A table of EndCase rows then checks history, clipboard, paste, sounds,
 * phase and badge, and that the account refresh comes last and only once. Further tests cover the
 * paste target, how insert outcomes reach the badge, failure messages, sign-out and microphone
 * refusal, an Escape before the microphone opens, and rewriting by a processing mode.
 */
#include "ControllerFixture.h"

#include "engine/recognition/RecognitionError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace quorvel::test {
namespace {

using Kind = DictationKind;
using Phase = DictationPhase;
using Cause = DictationFailure::Cause;

// How a dictation ends.
enum class Ending { completed, finishedEarly, cancelled, signedOut, noMicrophoneAccess, failure };

void runTo(ControllerFixture &f, Kind kind, Ending ending, const QString &text)
{
    // These two endings must be prepared before the start, because the controller fails them
    // during startRecording. runTo then returns before any speech.
    if (ending == Ending::signedOut)
        f.fake.token.reset();
    if (ending == Ending::noMicrophoneAccess)
        f.fake.microphoneGranted = false;
    f.startRecording(kind);
    if (ending == Ending::signedOut || ending == Ending::noMicrophoneAccess)
        return;
    if (!text.isEmpty())
        f.say(text);
    switch (ending) {
    case Ending::completed:
        f.stop();
        f.endStream();
        return;
    // A cancel after stop, while the session is finishing, finishes early instead of discarding
    // the text.
    case Ending::finishedEarly:
        f.stop();
        f.controller.cancel();
        break;
    case Ending::cancelled:
        f.controller.cancel();
        break;
    case Ending::failure:
        f.fake.results->fail(RecognitionError::cannotConnect());
        break;
    // completed has already returned, and signedOut and noMicrophoneAccess returned before the
    // switch.
    default:
        break;
    }
    // Lets the cancel or the failure run through the controller before the caller checks anything.
    drainEvents();
}

// One row of the results by outcome.
struct EndCase {
    const char *name;
    Kind kind;
    Ending ending;
    QString text;
    // History: "—" nothing, "current", "cancelled" (a record that is not current).
    QString history;
    // What the clipboard holds: the text, or null when untouched.
    QString clipboard;
    // True when the fake recorded an insert call.
    bool pasted;
    // In the form that badgeSeen returns.
    QString badge;
    // The sounds after the first one.
    QStringList sounds;
    // The controller's phase once the ending has settled.
    Phase::Kind phase;
};

std::vector<EndCase> endCases()
{
    using P = Phase::Kind;
    const QString t = QStringLiteral("Готово");
    // Completed quick leaves the clipboard alone and keeps the badge at "processing". The insert
    // is only requested here, and no outcome is reported until its stored callback runs. Panel and
    // pending dictations copy instead and play Pop. An empty result flashes an error badge for
    // quick but leaves panel in the error phase. A cancel keeps spoken text only as a cancelled
    // record and plays Bottle. A failure still saves and copies the text, plays Basso and ends in
    // the error phase.
    return {
        {"completed quick", Kind::quick, Ending::completed, t, "current", {}, true, "processing shown", {}, P::idle},
        {"completed panel", Kind::panel, Ending::completed, t, "current", t, false, "—", {"Pop"}, P::idle},
        {"completed pending", Kind::pending, Ending::completed, t, "current", t, false, "—", {"Pop"}, P::idle},
        {"finished early quick",
         Kind::quick,
         Ending::finishedEarly,
         t,
         "current",
         t,
         false,
         "done flashed",
         {},
         P::idle},
        {"finished early panel", Kind::panel, Ending::finishedEarly, t, "current", t, false, "—", {"Pop"}, P::idle},
        {"empty quick", Kind::quick, Ending::completed, {}, "—", {}, false, "error flashed", {}, P::idle},
        {"empty panel", Kind::panel, Ending::completed, {}, "—", {}, false, "—", {}, P::error},
        {"empty quick finished early",
         Kind::quick,
         Ending::finishedEarly,
         {},
         "—",
         {},
         false,
         "error flashed",
         {},
         P::idle},
        {"cancelled quick with text",
         Kind::quick,
         Ending::cancelled,
         t,
         "cancelled",
         {},
         false,
         "hidden",
         {"Bottle"},
         P::idle},
        {"cancelled panel without text", Kind::panel, Ending::cancelled, {}, "—", {}, false, "—", {"Bottle"}, P::idle},
        {"signed out", Kind::quick, Ending::signedOut, {}, "—", {}, false, "—", {}, P::error},
        {"no microphone", Kind::panel, Ending::noMicrophoneAccess, {}, "—", {}, false, "—", {}, P::error},
        {"failure quick with text",
         Kind::quick,
         Ending::failure,
         t,
         "current",
         t,
         false,
         "error flashed",
         {"Basso"},
         P::error},
        {"failure panel without text", Kind::panel, Ending::failure, {}, "—", {}, false, "—", {"Basso"}, P::error},
    };
}

TEST(DictationControllerEndTest, ResultsByOutcome)
{
    for (const EndCase &row : endCases()) {
        SCOPED_TRACE(row.name);
        ControllerFixture f;
        runTo(f, row.kind, row.ending, row.text);

        // Every ending, a failure included, releases the session, the mode keys and the start
        // time.
        ASSERT_EQ(f.controller.session(), nullptr);
        EXPECT_TRUE(f.controller.modeKeyIDs().isEmpty());
        EXPECT_EQ(f.controller.startedAt(), std::nullopt);
        QString history = QStringLiteral("—");
        if (!f.history.items().isEmpty()) {
            const Transcript &first = f.history.items().first();
            EXPECT_EQ(first.text, row.text);
            history = first.cancelled ? QStringLiteral("cancelled") : QStringLiteral("current");
            // Only a record that was not cancelled becomes the current one.
            EXPECT_EQ(f.controller.currentID() == first.id, !first.cancelled);
        }
        EXPECT_EQ(history, row.history);
        EXPECT_EQ(f.fake.pasteboard->text(), row.clipboard);
        EXPECT_EQ(!f.fake.inserts.isEmpty(), row.pasted);
        EXPECT_EQ(f.sounds().mid(1), row.sounds); // after the "Tink" of the recording
        EXPECT_EQ(f.controller.phase().kind, row.phase);
        // The account is refreshed last, once.
        EXPECT_EQ(f.fake.calls.last(), "accessChanged");
        EXPECT_EQ(f.fake.count("accessChanged"), 1);
        // Checked last, because badgeSeen advances the manual timers by 3 s.
        EXPECT_EQ(f.badgeSeen(), row.badge);
    }
}

TEST(DictationControllerEndTest, QuickPasteTargetsTheApplicationInFrontAtTheStop)
{
    ControllerFixture f;
    // The insert call names this front application after the arrow, as the next check expects.
    f.fake.frontmost = 777;
    f.dictate(Kind::quick, "Вставь меня");
    ASSERT_EQ(f.fake.inserts.size(), 1);
    EXPECT_TRUE(f.fake.calls.contains("insert Вставь меня -> 777"));
    // Runs the completion the fake stored with the insert, reporting a successful paste, which
    // turns the badge from processing to done.
    f.fake.inserts.first().second(InsertOutcome::inserted);
    EXPECT_EQ(f.badgeSeen(), "done flashed");
    EXPECT_EQ(f.sounds(), (QStringList{"Tink", "Pop"}));
}

TEST(DictationControllerEndTest, StreamEndingWithoutAStopPastesWithoutATarget)
{
    ControllerFixture f;
    // The clock moves before the start so that the duration is measured from the start. 1500 ms
    // between the words and the stream's end gives 1.5.
    f.clock.advance(std::chrono::seconds(1));
    f.startRecording(Kind::quick);
    f.say("Сам");
    f.clock.advance(std::chrono::milliseconds(1500));
    f.endStream();
    // Without a stop no front application was taken as the target, so the insert names none.
    EXPECT_TRUE(f.fake.calls.contains("insert Сам -> none"));
    EXPECT_EQ(f.history.items().first().duration, 1.5);
}

TEST(DictationControllerEndTest, PasteOutcomesShowOnTheBadge)
{
    struct Case {
        InsertOutcome outcome;
        bool failed;
        QString badge;
        bool pop;
        bool needsAccessibility;
    };
    const QList<Case> cases = {
        {InsertOutcome::inserted, false, "done flashed", true, false},
        {InsertOutcome::inserted, true, "error flashed", true, false},
        {InsertOutcome::copiedSecureField, false, "copied flashed", false, false},
        {InsertOutcome::copiedAppChanged, false, "copied flashed", false, false},
        {InsertOutcome::copiedModifiersHeld, false, "copied flashed", false, false},
        {InsertOutcome::copiedNoPermission, false, "error flashed", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.outcome));
        ControllerFixture f;
        // Called on an idle fixture with no dictation, so badge, sounds and the accessibility flag
        // depend only on the outcome and the failed flag.
        f.controller.insertFinished(c.outcome, c.failed);
        EXPECT_EQ(f.badgeSeen(), c.badge);
        EXPECT_EQ(f.sounds().contains("Pop"), c.pop);
        // Only copiedNoPermission asks for accessibility, and only it shows the panel. failed
        // turns an inserted paste into an error badge, yet Pop still plays.
        EXPECT_EQ(f.controller.needsAccessibility(), c.needsAccessibility);
        EXPECT_EQ(f.notes.contains("showPanel"), c.needsAccessibility);
    }
}

TEST(DictationControllerEndTest, FailureMessagesSayWhatHappenedToTheText)
{
    struct Case {
        const char *name;
        QString code;
        QString text;
        QString note;
        Cause cause;
        int updateRequired;
    };
    ControllerFixture probe;
    // The default record hot key's display text, which the expected restart hint contains.
    const QString key = probe.settings.recordHotKey().displayString();
    const QList<Case> cases = {
        {"no code, text",
         {},
         "Слова",
         "Распознанный текст сохранён и скопирован. " + key + " — начать заново.",
         Cause::dictation(),
         0},
        {"no code, no text", {}, {}, key + " — начать заново.", Cause::dictation(), 0},
        {"update required, text", "update_required", "Слова", "Распознанный текст сохранён и скопирован.",
         Cause::blocked(Remedy::update), 1},
        {"e-mail not verified, no text", "email_not_verified", {}, {}, Cause::blocked(Remedy::openAccount), 0},
        {"unknown code, no text", "busy", {}, key + " — начать заново.", Cause::dictation(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        f.startRecording(Kind::panel);
        if (!c.text.isEmpty())
            f.say(c.text);
        // Without a code the failure is a lost connection. With one it is a server error, whose
        // code picks the cause. update_required and email_not_verified block with a remedy, and
        // any other code counts as a dictation failure.
        const RecognitionError error =
            c.code.isEmpty() ? RecognitionError::connectionLost() : RecognitionError::server(c.code);
        f.fake.results->fail(error);
        drainEvents();
        // The phase message is the error's description, followed by the note when there is one.
        // The note says the text was saved and copied when there was text, and adds the restart
        // hint only for dictation causes.
        const QString message = c.note.isEmpty() ? error.errorDescription() : error.errorDescription() + " " + c.note;
        EXPECT_EQ(f.controller.phase(), Phase::error({message, c.cause}));
        // Only update_required reports to the fake, once.
        EXPECT_EQ(f.fake.count("updateRequired"), c.updateRequired);
        EXPECT_TRUE(f.notes.contains("showPanel"));
    }
}

TEST(DictationControllerEndTest, SignedOutReturnsToAPanelAndOpensTheSettings)
{
    ControllerFixture f;
    f.fake.token.reset();
    f.startRecording(Kind::quick);
    // A quick start without a token turns into a panel, so that the error has somewhere to show.
    EXPECT_EQ(f.controller.kind(), Kind::panel);
    EXPECT_EQ(f.controller.phase(), Phase::error({"Войдите в аккаунт Quorvel в настройках.", Cause::signedOut()}));
    EXPECT_TRUE(f.notes.contains("openSettings"));
    EXPECT_TRUE(f.notes.contains("showPanel"));
}

TEST(DictationControllerEndTest, RefusedMicrophoneSaysWhereToAllowIt)
{
    ControllerFixture f;
    f.fake.microphoneGranted = false;
    f.startRecording(Kind::panel);
    EXPECT_EQ(f.controller.phase(),
              Phase::error({"Нет доступа к микрофону: Параметры системы → Конфиденциальность → Микрофон",
                            Cause::noMicrophoneAccess()}));
    EXPECT_TRUE(f.notes.contains("showPanel"));
    EXPECT_FALSE(f.notes.contains("openSettings"));
}

TEST(DictationControllerEndTest, EscapeBeforeTheMicrophoneOpensLeavesNothing)
{
    ControllerFixture f;
    // While the gate is unset, the start waits before the microphone opens.
    f.fake.accessGate.emplace();
    f.controller.start(Kind::panel);
    drainEvents();
    f.controller.cancel();
    // The gate is released after the cancel. Only Bottle plays, without the Tink of recording,
    // which shows that the held start never went on to record.
    f.fake.accessGate->set();
    drainEvents();
    EXPECT_TRUE(f.history.items().isEmpty());
    EXPECT_EQ(f.controller.editText(), "");
    EXPECT_EQ(f.controller.phase(), Phase::idle());
    EXPECT_EQ(f.sounds(), QStringList{"Bottle"});
    EXPECT_EQ(f.fake.calls.last(), "accessChanged");
}

TEST(DictationControllerEndTest, NonAsIsModeRewritesTheNewRecord)
{
    struct Case {
        Kind kind;
        Ending ending;
        Delivery::Kind delivery;
    };
    for (const Case &c : {Case{Kind::quick, Ending::completed, Delivery::Kind::insert},
                          Case{Kind::quick, Ending::finishedEarly, Delivery::Kind::copyIfUnchanged},
                          Case{Kind::panel, Ending::completed, Delivery::Kind::copyIfUnchanged}}) {
        ControllerFixture f;
        // The mode is set for gedit, the fake front application, so this dictation uses cleanup.
        // The fake's processing upper-cases the text, as the expected "ИСХОДНИК" shows.
        f.settings.setModeForApp(ModeChoice::builtIn(ProcessingMode::cleanup), QStringLiteral("gedit"));
        runTo(f, c.kind, c.ending, "исходник");
        drainEvents();
        // Exactly one rewrite per dictation, and the result is a single new version on the record.
        EXPECT_EQ(f.fake.count("process исходник"), 1);
        const Transcript record = f.history.items().first();
        ASSERT_EQ(record.versions.size(), 1);
        EXPECT_EQ(record.versions.first().text, "ИСХОДНИК");
        // A completed quick dictation pastes the rewritten text and leaves the clipboard
        // untouched. Finishing early, or a panel dictation, copies it instead.
        if (c.delivery == Delivery::Kind::insert) {
            EXPECT_TRUE(f.fake.calls.contains("insert ИСХОДНИК -> 4242"));
            EXPECT_TRUE(f.fake.pasteboard->text().isNull());
        } else {
            EXPECT_EQ(f.fake.pasteboard->text(), "ИСХОДНИК");
        }
    }
}

TEST(DictationControllerEndTest, CancelledAndFailedDictationsAreNeverRewritten)
{
    for (const Ending ending : {Ending::cancelled, Ending::failure}) {
        ControllerFixture f;
        // A prompt mode is chosen globally, so any rewrite would show as a "process" call.
        f.settings.setMode(ModeChoice::builtIn(ProcessingMode::prompt));
        runTo(f, Kind::panel, ending, "текст");
        drainEvents();
        EXPECT_FALSE(f.fake.calls.join(',').contains("process"));
    }
}

} // namespace
} // namespace quorvel::test
