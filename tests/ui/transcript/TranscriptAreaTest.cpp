/*
 * Tests the transcript area by driving a real DictationController inside an AreaFixture into each
 * dictation, record, edit and error state, letting the fixture settle, and then reading which
 * parts of the area are visible. The helper seen() flattens the visible parts into one line in a
 * fixed order, so the table-driven cases can compare the whole screen at once. The other tests
 * cover the remedy buttons on failure banners, the history problem banner, the accessibility
 * notice, the footer's copy, save and word count, and the unsaved bar. They also check the pure
 * text helpers for word count and the meta line. Each test arranges its state first and calls
 * settle(), and sometimes drainEvents(), before it reads what is visible.
 */
#include "AreaFixture.h"

#include "core/api/ServerError.h"
#include "support/TemporaryFolder.h"
#include "ui/controls/CopyButton.h"
#include "ui/controls/ErrorBanner.h"
#include "ui/controls/PillButton.h"
#include "ui/menus/ProcessMenu.h"
#include "ui/transcript/AccessibilityNotice.h"
#include "ui/transcript/BorderlessButton.h"
#include "ui/transcript/CaptionEditor.h"
#include "ui/transcript/DigitsLabel.h"
#include "ui/transcript/EmptyCaption.h"
#include "ui/transcript/SplitView.h"
#include "ui/transcript/TranscriptFooter.h"
#include "ui/transcript/TranscriptTexts.h"
#include "ui/transcript/UnsavedBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

using Kind = DictationKind;

// What the area shows, part by part, in one line: the test tables compare it whole.
QString seen(AreaFixture &f)
{
    // The checks run in the order the parts are listed. A hidden footer adds nothing, while a
    // shown footer with no visible items still adds "footer[]", as in the idle case.
    TranscriptArea *a = f.area;
    TranscriptFooter *footer = a->footer();
    QStringList parts;
    if (f.shows(a->failureBanner()))
        parts << QStringLiteral("failure");
    if (f.shows(a->historyBanner()))
        parts << QStringLiteral("history");
    if (f.shows(a->splitView()))
        parts << QStringLiteral("split");
    if (f.shows(a->emptyCaption()))
        parts << QStringLiteral("empty ") + a->emptyCaption()->key();
    if (f.shows(a->caption()))
        parts << QStringLiteral("caption '%1'").arg(a->caption()->storedText());
    if (f.shows(a->processingBanner()))
        parts << QStringLiteral("rewrite failed");
    if (f.shows(a->accessibilityNotice()))
        parts << QStringLiteral("notice");
    if (f.shows(footer)) {
        QStringList items;
        if (f.shows(footer->hint()))
            items << footer->hint()->text();
        if (f.shows(footer->meta()))
            items << QStringLiteral("meta");
        if (f.shows(footer->processButton()))
            items << QStringLiteral("process");
        if (f.shows(footer->saveButton()))
            items << QStringLiteral("save");
        if (f.shows(footer->copyButton()))
            items << QStringLiteral("copy");
        parts << QStringLiteral("footer[") + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (f.shows(a->unsavedBar()))
        parts << QStringLiteral("unsaved");
    // When no part is visible the result is the empty string, because joining an empty list yields
    // nothing.
    return parts.join(QStringLiteral(" | "));
}

TEST(TranscriptArea, ShowsEveryStateOfADictationAndItsRecord)
{
    // The expected strings are built from the default hot key's display string rather than a
    // literal, so they follow whatever that default is.
    const QString key = HotKey::defaultDictation().displayString();
    struct Case {
        const char *name;
        std::function<void(AreaFixture &)> arrange;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"idle without a record", [](AreaFixture &) {}, QStringLiteral("empty %1 | footer[]").arg(key)},
        {"starting",
         [](AreaFixture &f) {
             // With the gate set before start(), the expected caption shows the controller still
             // switching the microphone on, with only the Esc hint in the footer.
             f.fake.tokenGate.emplace();
             f.controller.start(Kind::panel);
         },
         QStringLiteral("caption 'Включаю микрофон…' | footer[Esc — отмена]")},
        {"recording without text", [](AreaFixture &f) { f.startRecording(Kind::panel); },
         QStringLiteral("caption 'Говорите…' | footer[%1 — стоп · Esc — отмена]").arg(key)},
        {"recording with text and a tail",
         [](AreaFixture &f) {
             f.startRecording(Kind::panel);
             // The spoken text and its tail join into one caption, so "Привет" plus " мир" gives
             // 'Привет мир'.
             f.say(QStringLiteral("Привет"), QStringLiteral(" мир"));
         },
         QStringLiteral("caption 'Привет мир' | footer[%1 — стоп · Esc — отмена]").arg(key)},
        {"finishing without text",
         [](AreaFixture &f) {
             f.startRecording(Kind::panel);
             // Once stop() has run, the footer drops the stop hint and keeps only Esc, while the
             // caption stays on the prompt because nothing was said.
             f.stop();
         },
         QStringLiteral("caption 'Говорите…' | footer[Esc — отмена]")},
        {"a record without versions", [](AreaFixture &f) { f.openRecord(QStringLiteral("раз два"), 3); },
         QStringLiteral("caption 'раз два' | footer[meta,process,copy]")},
        {"a record with a version",
         [](AreaFixture &f) { f.openRecord(QStringLiteral("раз"), 3, {QStringLiteral("Раз.")}); },
         QStringLiteral("split")},
        {"a record without versions while its rewrite runs",
         [](AreaFixture &f) {
             f.openRecord(QStringLiteral("раз"));
             // A rewrite that is still running already switches a record without versions to the
             // split view.
             f.startRewrite();
         },
         QStringLiteral("split")},
        {"a record with a version while a new dictation starts",
         [](AreaFixture &f) {
             f.openRecord(QStringLiteral("раз"), 3, {QStringLiteral("Раз.")});
             f.fake.tokenGate.emplace();
             // A dictation that starts over a record with a version replaces the split view with
             // the starting caption.
             f.controller.start(Kind::panel);
         },
         QStringLiteral("caption 'Включаю микрофон…' | footer[Esc — отмена]")},
        {"an error without a record",
         [](AreaFixture &f) { f.controller.reportHotKeyConflicts({QStringLiteral("Alt+R")}); },
         QStringLiteral("failure | empty %1 | footer[]").arg(key)},
        {"an error after a record",
         [](AreaFixture &f) {
             f.openRecord(QStringLiteral("раз"));
             f.controller.reportHotKeyConflicts({QStringLiteral("Alt+R")});
         },
         QStringLiteral("failure | caption 'раз' | footer[meta,process,copy]")},
        {"an unsaved edit",
         [](AreaFixture &f) {
             f.openRecord(QStringLiteral("раз"));
             f.controller.setEditText(QStringLiteral("раз два"));
         },
         QStringLiteral("caption 'раз два' | footer[meta,process,save,copy]")},
        {"an action waiting behind an unsaved edit",
         [](AreaFixture &f) {
             f.openRecord(QStringLiteral("раз"));
             f.controller.setEditText(QStringLiteral("раз два"));
             // A process request made while the edit is unsaved waits. The save button leaves the
             // footer and the unsaved bar appears below it.
             f.controller.processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
         },
         QStringLiteral("caption 'раз два' | footer[meta,process,copy] | unsaved")},
        {"the notice while recording",
         [](AreaFixture &f) {
             f.startRecording(Kind::panel);
             // The notice stays hidden while recording; the next case shows it once the area is
             // idle with a record.
             f.controller.setNeedsAccessibility(true);
         },
         QStringLiteral("caption 'Говорите…' | footer[%1 — стоп · Esc — отмена]").arg(key)},
        {"the notice once idle",
         [](AreaFixture &f) {
             f.openRecord(QStringLiteral("раз"));
             f.controller.setNeedsAccessibility(true);
         },
         QStringLiteral("caption 'раз' | notice | footer[meta,process,copy]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new fixture, so no state leaks from one case into the next.
        // SCOPED_TRACE names the failing case.
        AreaFixture f;
        c.arrange(f);
        f.settle();
        EXPECT_EQ(seen(f), c.expected);
        // The footer keeps one fixed height in every state, even when it shows no items at all.
        EXPECT_EQ(f.area->footer()->height(), TranscriptFooter::footerHeight);
    }
}

TEST(TranscriptArea, ARewriteFailureShowsOnlyOnceTheDictationEnded)
{
    AreaFixture f;
    f.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString {
        // Every rewrite request fails with this server code, which the banner turns into the
        // update remedy.
        throw ServerError::code("update_required");
    };
    f.openRecord(QStringLiteral("раз"));
    f.controller.processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
    // The rewrite answer arrives through the event loop, so the queue is drained before settle()
    // and before the error is read.
    test::drainEvents();
    f.settle();
    ASSERT_TRUE(f.controller.processingError().has_value());
    EXPECT_EQ(seen(f), QStringLiteral("caption 'раз' | rewrite failed | footer[meta,process,copy]"));
    // A blocked failure offers its remedy, which goes to the application's callback.
    ASSERT_NE(f.area->processingBanner()->actionButton(), nullptr);
    EXPECT_EQ(f.area->processingBanner()->actionButton()->title(), QStringLiteral("Обновить"));
    // The click goes to the fixture's remedies list, which stands for the application's callback.
    f.area->processingBanner()->actionButton()->click();
    EXPECT_EQ(f.remedies, QList<Remedy>{Remedy::update});

    // A new recording hides the rewrite failure banner.
    f.startRecording(Kind::panel);
    f.settle();
    EXPECT_FALSE(f.shows(f.area->processingBanner()));
}

TEST(TranscriptArea, FailureBannersOfferARemedyOnlyWhenBlocked)
{
    MemoryDefaultsStore defaults;
    PanelState state(defaults, [] { return true; });
    QList<Remedy> run;
    const auto blocked =
        DictationFailure{QStringLiteral("Обновите"), DictationFailure::Cause::blocked(Remedy::openAccount)};
    // Only a blocked cause yields an action; its title comes from the remedy, here opening the
    // account.
    const auto action = transcript::remedyAction(blocked, state);
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(action->title, QStringLiteral("Открыть личный кабинет"));
    // Without the callback the button does nothing.
    action->perform();
    // The callback is set after the action was built and is still the one that runs. So perform()
    // looks the callback up on the state when it runs, not when the action is made.
    state.performRemedy = [&](Remedy remedy) { run << remedy; };
    action->perform();
    EXPECT_EQ(run, QList<Remedy>{Remedy::openAccount});
    // Every cause other than blocked gives no action, so those banners show no button.
    for (const auto &cause : {DictationFailure::Cause::dictation(), DictationFailure::Cause::signedOut(),
                              DictationFailure::Cause::noMicrophoneAccess(), DictationFailure::Cause::hotKeys()})
        EXPECT_FALSE(transcript::remedyAction(DictationFailure{QStringLiteral("x"), cause}, state).has_value());
}

TEST(TranscriptArea, AHistoryProblemShowsItsBannerOnTop)
{
    test::TemporaryFolder folder;
    {
        QFile broken(QDir(folder.path()).filePath(QStringLiteral("history.json")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // Cutting the JSON off mid-object makes the history store report a problem when it loads
        // the file.
        broken.write("[{\"broken\": ");
    }
    ManualClock clock;
    HistoryStore history(folder.path(), clock);
    ASSERT_TRUE(history.problem().has_value());
    AreaFixture f;
    // The fixture's controller reads its own history; this area reads the broken one's problem.
    test::RecordingDependencies fake;
    // The controller is built over the broken history, so the area's banner carries that store's
    // problem message.
    DictationController controller(history, f.settings, nullptr, fake.record(), f.makeBadge(), f.frontmost, clock);
    TranscriptArea area(controller, f.state);
    test::drainEvents();
    ASSERT_NE(area.historyBanner(), nullptr);
    EXPECT_EQ(area.historyBanner()->message(), history.problem()->message());
    // A history problem is shown without any action button.
    EXPECT_EQ(area.historyBanner()->actionButton(), nullptr);
}

TEST(TranscriptArea, TheNoticeSaysWhatPastingNeedsAndGoesAway)
{
    AreaFixture f;
    f.openRecord(QStringLiteral("раз"));
    f.controller.setNeedsAccessibility(true);
    f.settle();
    AccessibilityNotice *notice = f.area->accessibilityNotice();
    ASSERT_TRUE(f.shows(notice));
    // X11 has nothing to grant: the notice names the session pasting needs, as the dictation page does,
    // and offers no button that could not help.
    QStringList texts;
    // The notice text is found among all its labels, so the test does not depend on which label
    // carries it.
    for (QLabel *label : notice->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Чтобы быстрая диктовка вставляла текст сама, нужен сеанс X11 с "
                                              "расширением XTEST. Сейчас текст в буфере — вставьте его через Ctrl+V.")))
        << texts.join(QLatin1Char('|')).toStdString();
    // The later button must be the notice's only button.
    EXPECT_EQ(notice->findChildren<QAbstractButton *>(), QList<QAbstractButton *>{notice->laterButton()});
    notice->laterButton()->click();
    // Pressing later clears the controller's flag, and after settle() the notice is gone.
    EXPECT_FALSE(f.controller.needsAccessibility());
    f.settle();
    EXPECT_FALSE(f.shows(f.area->accessibilityNotice()));
}

TEST(TranscriptArea, TheFooterSavesCopiesAndCountsTheEditText)
{
    AreaFixture f;
    // A duration of 65.4 seconds shows as "1:05": 65 whole seconds are one minute and five
    // seconds, and the fraction is dropped.
    const Transcript record = f.openRecord(QStringLiteral("раз"), 65.4);
    f.controller.setEditText(QStringLiteral("раз  два\n"));
    f.settle();
    TranscriptFooter *footer = f.area->footer();
    EXPECT_EQ(footer->meta()->text(), transcript::shortTime(record.date) + QStringLiteral(" · 1:05 · 2 слова"));

    footer->copyButton()->click();
    // The copy takes the edit text exactly, with its double space and trailing newline kept.
    EXPECT_EQ(f.fake.pasteboard->text(), QStringLiteral("раз  два\n"));
    ASSERT_TRUE(f.controller.lastCopy().has_value());
    EXPECT_EQ(f.controller.lastCopy()->target, CopyTarget::record(record.id));
    // The check mark follows the panel state's flash.
    f.state.flashCopied(CopyTarget::record(record.id));
    f.settle();
    EXPECT_TRUE(footer->copyButton()->isCopied());

    // Ctrl+S saves while the button is shown.
    QApplication::setActiveWindow(&f.window);
    QTest::keyClick(&f.window, Qt::Key_S, Qt::ControlModifier);
    f.settle();
    const Transcript saved = *f.controller.current();
    ASSERT_EQ(saved.versions.size(), 1);
    // The saved version drops the trailing newline but keeps the inner double space.
    EXPECT_EQ(saved.versions.first().text, QStringLiteral("раз  два"));
    // Once the record has a version, the area switches to the split view.
    EXPECT_EQ(seen(f), QStringLiteral("split"));
}

TEST(TranscriptArea, TheUnsavedBarCancelsDiscardsOrSaves)
{
    struct Case {
        const char *name;
        std::function<void(UnsavedBar *)> press;
        // pending is whether the waiting action is still held after the press, versions is how
        // many versions the first record ends with, and editText is checked only in the cancel
        // case.
        bool pending;
        int versions;
        QString editText;
    };
    const std::vector<Case> cases = {
        {"cancel", [](UnsavedBar *bar) { bar->cancelButton()->click(); }, false, 0, QStringLiteral("раз два")},
        {"discard", [](UnsavedBar *bar) { bar->discardButton()->click(); }, false, 0, QStringLiteral("раз")},
        {"save", [](UnsavedBar *bar) { bar->saveButton()->click(); }, false, 1, QStringLiteral("раз два")},
        {"return", [](UnsavedBar *bar) { QTest::keyClick(bar->window(), Qt::Key_Return); }, false, 1,
         QStringLiteral("раз два")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AreaFixture f;
        f.openRecord(QStringLiteral("раз"));
        f.controller.setEditText(QStringLiteral("раз два"));
        // The waiting action opens another record.
        const Transcript other = f.history.add(QStringLiteral("другая"), std::nullopt, false);
        // Opening another record while the edit is unsaved becomes the waiting action, and this
        // brings up the unsaved bar.
        f.controller.open(other);
        f.settle();
        ASSERT_TRUE(f.shows(f.area->unsavedBar()));
        QApplication::setActiveWindow(&f.window);
        // Return is sent to the window, so the window must be active and focused for the bar to
        // get the key.
        f.window.setFocus();
        c.press(f.area->unsavedBar());
        f.settle();
        EXPECT_EQ(f.controller.hasPendingAction(), c.pending);
        EXPECT_EQ(f.shows(f.area->unsavedBar()), c.pending);
        // The last of the history's items is taken as the record opened first, the one that held
        // the edit.
        const Transcript first = f.history.items().last();
        EXPECT_EQ(first.versions.size(), c.versions);
        // Cancel keeps the edit and stays on the first record. Discard, save and Return each let
        // the waiting open go on to the other record, and only save and Return store a version.
        if (c.name == std::string("cancel"))
            EXPECT_EQ(f.controller.editText(), c.editText);
        else
            EXPECT_EQ(f.controller.currentID(), other.id);
    }
}

TEST(TranscriptTexts, WordsAreRunsOfNonSpace)
{
    const std::pair<QString, qint64> cases[] = {
        {QString(), 0},
        {QStringLiteral("  \n\t "), 0},
        {QStringLiteral("раз"), 1},
        {QStringLiteral("раз  два\n"), 2},
        {QStringLiteral(" раз\u00a0два\u2028три "), 3},
        {QString::fromUtf16(u"\U0001F600 ok"), 2},
    };
    for (const auto &[text, count] : cases)
        EXPECT_EQ(transcript::wordCount(text), count) << qPrintable(text);
}

TEST(TranscriptTexts, TheMetaLineLeavesOutAnUnknownDuration)
{
    // The Russian locale fixes the time format to "14:05" and the Russian word forms the meta line
    // uses.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Transcript record;
    record.date = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(14, 5), Qt::LocalTime));
    record.duration = 65.4;
    EXPECT_EQ(transcript::metaLine(record, QStringLiteral("раз  два\n")), QStringLiteral("14:05 · 1:05 · 2 слова"));
    record.duration.reset();
    // With no duration its part is left out entirely, and empty text counts zero words, shown as
    // "0 слов".
    EXPECT_EQ(transcript::metaLine(record, QString()), QStringLiteral("14:05 · 0 слов"));
}

} // namespace
} // namespace quorvel::ui
