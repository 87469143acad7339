/*
 * Exercises how the dictation controller turns a finished dictation into history records and
 * rewritten versions, using ControllerFixture's fakes for the pasteboard, processing, sounds and
 * history. Most tests hold the rewrite at the fake's processGate so that something can happen in
 * between: a foreign copy, opening another record, deletion or a renamed custom mode. The gate is
 * then set, and drainEvents lets the answer arrive. The checks cover the clipboard text, the edit
 * text, the saved versions and any reported failure. They also cover the guards that keep
 * process() from starting a job and the save-or-discard step that holds back actions while an edit
 * is unsaved.
 */
#include "ControllerFixture.h"

#include "core/api/ServerError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using Kind = DictationKind;
using Phase = DictationPhase;
using Cause = DictationFailure::Cause;

// Shared mode choices: cleanup is the mode RewriteFixture dictates in, and prompt serves wherever
// a second, different mode is needed.
const ModeChoice cleanup = ModeChoice::builtIn(ProcessingMode::cleanup);
const ModeChoice prompt = ModeChoice::builtIn(ProcessingMode::prompt);

// A panel dictation in cleanup whose rewrite waits at the gate.
struct RewriteFixture : ControllerFixture {
    // The gate must be emplaced before dictate() so that the rewrite started for the panel
    // dictation blocks. After drainEvents the new record is the first history item, and its id is
    // kept so that tests can still find it once other records have been added.
    RewriteFixture()
    {
        settings.setMode(cleanup);
        fake.processGate.emplace();
        dictate(Kind::panel, "исходник");
        drainEvents();
        recordID = history.items().first().id;
    }
    // Releases the held rewrite and drains events so that its answer, or its thrown error, is
    // fully handled before the test checks anything.
    void answer()
    {
        fake.processGate->set();
        drainEvents();
    }
    QUuid recordID;
};

// With nobody touching the clipboard in between, the copy of the dictated text is replaced by the
// rewrite. The fake upper-cases its input, so the expected text is the source in capitals. A
// built-in mode stores only its id, so modeName stays empty.
TEST(DictationControllerRecordsTest, RewriteReplacesTheCopyWhenTheClipboardIsUntouched)
{
    RewriteFixture f;
    EXPECT_EQ(f.fake.pasteboard->text(), "исходник");
    // While the gate holds, exactly one job is current, titled after the cleanup mode.
    ASSERT_NE(f.controller.currentJob(), nullptr);
    EXPECT_EQ(f.controller.currentJob()->title, "Чистка");
    EXPECT_FALSE(f.controller.hasUnsavedEdit());
    f.answer();
    EXPECT_EQ(f.fake.pasteboard->text(), "ИСХОДНИК");
    EXPECT_EQ(f.controller.editText(), "ИСХОДНИК");
    const Transcript record = f.history.items().first();
    ASSERT_EQ(record.versions.size(), 1);
    EXPECT_EQ(record.selectedVersionID, record.versions.first().id);
    EXPECT_EQ(record.versions.first().modeID, "cleanup");
    EXPECT_EQ(record.versions.first().modeName, std::nullopt);
    // Once its answer is handled, the job leaves the job list.
    EXPECT_TRUE(f.controller.jobs().empty());
}

// Each case acts between the dictation and the answer. In both cases the clipboard keeps whatever
// was written last, and the edit text follows the other record only when that record was opened.
TEST(DictationControllerRecordsTest, AnyCopyInBetweenKeepsTheClipboard)
{
    struct Case {
        const char *name;
        std::function<void(RewriteFixture &)> meanwhile;
        QString clipboard;
        QString editText;
    };
    const QList<Case> cases = {
        {"another program copied", [](RewriteFixture &f) { f.fake.pasteboard->simulateUserCopy("чужое"); }, "чужое",
         "ИСХОДНИК"},
        {"another record opened",
         [](RewriteFixture &f) {
             // Opening a record copies its text, which is why the expected clipboard holds this
             // record's text.
             const Transcript other = f.history.add("другая", 1.0, false);
             f.controller.open(other);
         },
         "другая", "другая"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RewriteFixture f;
        c.meanwhile(f);
        f.answer();
        EXPECT_EQ(f.fake.pasteboard->text(), c.clipboard);
        EXPECT_EQ(f.controller.editText(), c.editText);
        // The version is saved and selected on its own record all the same.
        const auto record = std::find_if(f.history.items().begin(), f.history.items().end(),
                                         [&](const Transcript &t) { return t.id == f.recordID; });
        // The record is looked up by its kept id because the added record may now stand first in
        // history.
        ASSERT_EQ(record->versions.size(), 1);
        EXPECT_EQ(record->selectedVersionID, record->versions.first().id);
    }
}

// A quick dictation in prompt mode whose processing always throws. The controller falls back to
// inserting the raw dictated text and reports the server error with an extra sentence under the
// dictation cause. It also plays the failure sound last.
TEST(DictationControllerRecordsTest, FailedQuickRewritePastesTheSource)
{
    ControllerFixture f;
    f.settings.setMode(prompt);
    f.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString {
        throw ServerError::code("upstream_unavailable");
    };
    f.dictate(Kind::quick, "сырой текст");
    drainEvents();
    // The fake logs each insert with its text and target, so this entry proves that the source
    // text was inserted.
    EXPECT_TRUE(f.fake.calls.contains("insert сырой текст -> 4242"));
    ASSERT_TRUE(f.controller.processingError());
    EXPECT_EQ(*f.controller.processingError(),
              (DictationFailure{ServerError::code("upstream_unavailable").errorDescription() + " Вставлен исходник.",
                                Cause::dictation()}));
    EXPECT_EQ(f.sounds().last(), "Basso");
    // The paste of the source counts as failed: its badge shows an error.
    f.fake.inserts.first().second(InsertOutcome::inserted);
    EXPECT_EQ(f.badgeSeen(), "error flashed");
}

// The failing rewrite belongs to a record that is no longer open, so no error is set and no sound
// plays. The fake still logs one updateRequired call, which shows that the update_required code
// was acted on anyway.
TEST(DictationControllerRecordsTest, FailedRewriteOfAnotherRecordShowsNothing)
{
    RewriteFixture f;
    f.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString {
        throw ServerError::code("update_required");
    };
    f.controller.open(f.history.add("другая", 1.0, false));
    // Sounds are snapshotted after opening, so anything played by opening itself stays out of the
    // comparison.
    const QStringList soundsBefore = f.sounds();
    f.answer();
    EXPECT_EQ(f.controller.processingError(), std::nullopt);
    EXPECT_EQ(f.sounds(), soundsBefore);
    // The cause is worked out all the same.
    EXPECT_EQ(f.fake.count("updateRequired"), 1);
}

// When a rewrite meant for a copy fails, the earlier copy stays on the clipboard and the error
// text gains a sentence saying so.
TEST(DictationControllerRecordsTest, FailedCopyRewriteSaysTheClipboardKeptItsText)
{
    RewriteFixture f;
    f.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString { throw ServerError::network(); };
    f.answer();
    EXPECT_EQ(f.controller.processingError(),
              (DictationFailure{ServerError::network().errorDescription() + " В буфере — прежний текст.",
                                Cause::dictation()}));
    EXPECT_EQ(f.fake.pasteboard->text(), "исходник");
}

// Deleting the record while its rewrite is held cancels the job and at once clears the current
// record and the unsaved edit. When the answer arrives later, nothing is saved, the clipboard is
// not written and no error is set.
TEST(DictationControllerRecordsTest, DeletingTheRecordDuringItsJobDropsTheAnswer)
{
    RewriteFixture f;
    f.controller.setEditText("правка");
    f.controller.deleteTranscript(f.recordID);
    EXPECT_TRUE(f.controller.jobs().empty());
    EXPECT_EQ(f.controller.currentID(), std::nullopt);
    EXPECT_EQ(f.controller.editText(), "");
    // The change count, not the text, is compared because only the count proves that no further
    // write reached the pasteboard.
    const qint64 count = f.fake.pasteboard->changeCount();
    f.answer();
    EXPECT_TRUE(f.history.items().isEmpty());
    EXPECT_EQ(f.fake.pasteboard->changeCount(), count);
    EXPECT_EQ(f.controller.processingError(), std::nullopt);
}

// Each case leaves the controller in a state where process() must refuse: the built-in asIs
// choice, no current record, a job already running, a recording in progress, or a custom id that
// no saved mode has. The job count must be the same before and after the call.
TEST(DictationControllerRecordsTest, ProcessGuardsStartNothing)
{
    struct Case {
        const char *name;
        std::function<void(ControllerFixture &)> setUp;
        ModeChoice choice;
    };
    const QList<Case> cases = {
        {"as is", [](ControllerFixture &) {}, ModeChoice::builtIn(ProcessingMode::asIs)},
        {"no current record", [](ControllerFixture &f) { f.controller.deleteTranscript(*f.controller.currentID()); },
         cleanup},
        {"a job runs", [](ControllerFixture &f) { f.controller.process(prompt, Delivery::copy()); }, cleanup},
        {"busy", [](ControllerFixture &f) { f.startRecording(Kind::panel); }, cleanup},
        {"deleted custom mode", [](ControllerFixture &) {}, ModeChoice::custom(QUuid::createUuid())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        // Holding the gate keeps any job that was started earlier running while process() is
        // called again.
        f.fake.processGate.emplace();
        f.dictate(Kind::panel, "текст");
        c.setUp(f);
        const qsizetype jobs = qsizetype(f.controller.jobs().size());
        f.controller.process(c.choice, Delivery::copy());
        EXPECT_EQ(qsizetype(f.controller.jobs().size()), jobs);
    }
}

// The custom mode is renamed after its job starts. The version keeps the name as it was at the
// start, trimmed of surrounding blanks. Its id is "custom:" plus the upper-case mode id without
// braces. The request sent carries the mode's instruction text.
TEST(DictationControllerRecordsTest, CustomModeVersionKeepsTheNameOfTheStart)
{
    ControllerFixture f;
    CustomMode mode = f.addCustomMode("  Письмо ", "Сделай письмом");
    f.fake.processGate.emplace();
    f.dictate(Kind::panel, "текст");
    f.controller.process(ModeChoice::custom(mode.id), Delivery::copy());
    mode.name = "Другое имя";
    f.settings.updateCustomMode(mode);
    f.fake.processGate->set();
    drainEvents();
    ASSERT_EQ(f.fake.processed.size(), 1);
    EXPECT_EQ(f.fake.processed.first().second, ProcessingRequest::custom("Сделай письмом"));
    const Version version = f.history.items().first().versions.first();
    EXPECT_EQ(version.modeID, "custom:" + mode.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(version.modeName, "Письмо");
}

TEST(DictationControllerRecordsTest, PendingActionWaitsForSaveOrDiscard)
{
    struct Case {
        bool save;
        int versionsBeforeRewrite;
        QString editBeforeRewrite;
    };
    // Saving stores the trimmed edit as one version and copies it, while discarding restores the
    // dictated text and adds no version.
    for (const Case &c : {Case{true, 1, "исправлено"}, Case{false, 0, "текст"}}) {
        SCOPED_TRACE(c.save);
        ControllerFixture f;
        f.fake.processGate.emplace();
        f.dictate(Kind::panel, "текст");
        f.controller.setEditText("  исправлено \n");
        // Notes are cleared so that only the request to show the panel is seen.
        f.notes.clear();
        // With an unsaved edit, processCurrent starts no job. It holds the rewrite back as a
        // pending action and asks for the panel to be shown.
        f.controller.processCurrent(prompt);
        EXPECT_TRUE(f.controller.jobs().empty());
        EXPECT_TRUE(f.controller.hasPendingAction());
        EXPECT_EQ(f.notes, QStringList{"showPanel"});

        f.controller.resolvePendingAction(c.save);
        EXPECT_FALSE(f.controller.hasPendingAction());
        EXPECT_EQ(f.history.items().first().versions.size(), c.versionsBeforeRewrite);
        EXPECT_EQ(f.controller.editText(), c.editBeforeRewrite);
        if (c.save) {
            EXPECT_EQ(f.fake.pasteboard->text(), "исправлено");
        }
        drainEvents();
        // The rewrite runs on the dictated text, never on the edit.
        EXPECT_EQ(f.fake.processed.first().first, "текст");
    }
}

// A later held-back action (selectVersion) replaces an earlier one (opening the second record),
// and clearing it drops both, so the edit and the first record stay. A fresh open resolved with
// discard then moves to the second record, shows and copies its text, and the copy event targets
// that record.
TEST(DictationControllerRecordsTest, OnlyTheLatestHeldBackActionRunsAndCancelKeepsTheEdit)
{
    ControllerFixture f;
    f.dictate(Kind::panel, "первая");
    const Transcript first = f.history.items().first();
    const Transcript second = f.history.add("вторая", 1.0, false);
    f.controller.setEditText("правка");
    f.controller.open(second);
    f.controller.selectVersion(std::nullopt);
    f.controller.clearPendingAction();
    EXPECT_EQ(f.controller.editText(), "правка");
    EXPECT_EQ(f.controller.currentID(), first.id);

    f.controller.open(second);
    f.controller.resolvePendingAction(false);
    EXPECT_EQ(f.controller.currentID(), second.id);
    EXPECT_EQ(f.controller.editText(), "вторая");
    EXPECT_EQ(f.fake.pasteboard->text(), "вторая");
    EXPECT_EQ(f.controller.lastCopy()->target, CopyTarget::record(second.id));
}

// The edit differs from the record only by surrounding whitespace, so it counts as unchanged and
// saving adds no version.
TEST(DictationControllerRecordsTest, SavingOnlyBlanksAroundTheTextIsNoEdit)
{
    ControllerFixture f;
    f.dictate(Kind::panel, "текст");
    f.controller.setEditText("\n текст  ");
    EXPECT_FALSE(f.controller.hasUnsavedEdit());
    f.controller.saveEdit(true);
    EXPECT_TRUE(f.history.items().first().versions.isEmpty());
}

// Copying the same text to the same target twice still yields a distinct event. copy() returns the
// pasteboard change count after its write.
TEST(DictationControllerRecordsTest, EveryCopyIsANewEvent)
{
    ControllerFixture f;
    const QUuid id = QUuid::createUuid();
    f.controller.copy("a", CopyTarget::record(id));
    const CopyEvent first = *f.controller.lastCopy();
    const qint64 count = f.controller.copy("a", CopyTarget::record(id));
    EXPECT_NE(*f.controller.lastCopy(), first);
    EXPECT_EQ(count, f.fake.pasteboard->changeCount());
}

// After the rewrite, selecting no version returns to the dictated text and copies it, and
// selecting the saved version shows the rewrite again.
TEST(DictationControllerRecordsTest, SelectingAVersionShowsAndCopiesIt)
{
    RewriteFixture f;
    f.answer();
    f.controller.selectVersion(std::nullopt);
    EXPECT_EQ(f.controller.editText(), "исходник");
    EXPECT_EQ(f.fake.pasteboard->text(), "исходник");
    const QUuid versionID = f.history.items().first().versions.first().id;
    f.controller.selectVersion(versionID);
    EXPECT_EQ(f.controller.editText(), "ИСХОДНИК");
}

// An empty dictation ends in the error phase, and opening a record clears it back to idle. The
// error raised by reportHotKeyConflicts survives opening a record.
TEST(DictationControllerRecordsTest, OpeningClearsADictationErrorOnly)
{
    ControllerFixture f;
    f.dictate(Kind::panel, QString());
    ASSERT_EQ(f.controller.phase().kind, Phase::Kind::error);
    f.controller.open(f.history.add("запись", 1.0, false));
    EXPECT_EQ(f.controller.phase(), Phase::idle());

    f.controller.reportHotKeyConflicts({"⌥R"});
    f.controller.open(f.history.items().first());
    EXPECT_EQ(f.controller.phase().kind, Phase::Kind::error);
}

// latestText returns the newest record's text unchanged, blanks included, but nothing when that
// text is only whitespace or history is empty.
TEST(DictationControllerRecordsTest, LatestTextIsTheNewestDictatedText)
{
    ControllerFixture f;
    EXPECT_EQ(f.controller.latestText(), std::nullopt);
    f.history.add(" первая ", 1.0, false);
    EXPECT_EQ(f.controller.latestText(), " первая ");
    f.history.add(" \n ", 1.0, false);
    EXPECT_EQ(f.controller.latestText(), std::nullopt);
}

} // namespace
} // namespace quorvel::test
