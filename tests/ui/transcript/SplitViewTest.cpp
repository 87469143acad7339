/*
 * Checks the split view, which puts the read-only source text above a version pane, together with
 * the pure layout helpers that size and title it. The `split::` tests call those helpers directly
 * with numbers and records. The `SplitView` tests build an `AreaFixture`, open a record, drive the
 * controller or click controls, then call `settle()` before reading widgets so the layout has
 * caught up. Each test makes its own fixture, so no state is carried from one to the next.
 */
#include "AreaFixture.h"

#include "core/api/ServerError.h"
#include "ui/controls/CopyButton.h"
#include "ui/controls/ErrorBanner.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/PillButton.h"
#include "ui/kit/ThemeColors.h"
#include "ui/menus/ProcessMenu.h"
#include "ui/transcript/CaptionEditor.h"
#include "ui/transcript/DigitsLabel.h"
#include "ui/transcript/SkeletonText.h"
#include "ui/transcript/SplitLayout.h"
#include "ui/transcript/SplitView.h"
#include "ui/transcript/TranscriptTexts.h"
#include "ui/transcript/UnsavedBar.h"
#include "ui/transcript/VersionRail.h"

#include <QHBoxLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

// Builds a version with a fresh id and a fixed time. A `mode` of `std::nullopt` makes a hand edit,
// which the title code names "Правка".
Version version(const QString &text, std::optional<QString> mode = QStringLiteral("cleanup"))
{
    return Version{QUuid::createUuid(), Timestamp::fromUnixSeconds(1'770'000'000), mode, std::nullopt, text};
}

// The rail count is the number of versions plus one for a running rewrite: 1 version with a job
// gives 2, and 3 with a job gives 4. The rail shows only from a count of 2 up, so a lone version
// or a lone first rewrite has no rail.
TEST(SplitLayout, TheRailCountsVersionsAndARunningRewrite)
{
    Transcript record;
    const struct {
        int versions;
        bool job;
        int count;
        bool rail;
    } cases[] = {{0, false, 0, false}, {0, true, 1, false}, {1, false, 1, false},
                 {1, true, 2, true},   {2, false, 2, true}, {3, true, 4, true}};
    for (const auto &c : cases) {
        record.versions.clear();
        for (int i = 0; i < c.versions; ++i)
            record.versions << version(QStringLiteral("v"));
        EXPECT_EQ(split::railCount(record, c.job), c.count);
        EXPECT_EQ(split::showsRail(split::railCount(record, c.job)), c.rail);
    }
    // The first inset, 20 without the rail and 5 with it, equals the version header's left margin
    // that the pane test expects.
    EXPECT_EQ(split::versionInsets(false), (split::VersionInsets{20, 15, 0, 20}));
    EXPECT_EQ(split::versionInsets(true), (split::VersionInsets{5, 0, 15, 5}));
}

TEST(SplitLayout, ThresholdsOfHeightAndWidth)
{
    // The expected heights fit 36% of the body height rounded down, with 96 as the least. So 270 ×
    // 0.36 = 97.2 gives 97, 500 gives 180, and 267 gives 96.12, which is 96. Anything below that
    // stays at 96.
    const std::pair<int, int> heights[] = {{0, 96}, {200, 96}, {266, 96}, {267, 96}, {270, 97}, {500, 180}};
    for (const auto &[height, source] : heights)
        EXPECT_EQ(split::sourcePaneHeight(height), source) << height;
    // 420 px is the first width at which the version's copy becomes a pill button instead of an
    // icon.
    EXPECT_FALSE(split::copyIsButton(419));
    EXPECT_TRUE(split::copyIsButton(420));
}

TEST(SplitLayout, TitlesAndMetaLines)
{
    // The expected strings are Russian, and the time format depends on the default locale, so it
    // is set first.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Transcript record;
    record.date = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 7), Qt::LocalTime));
    EXPECT_EQ(split::sourceMeta(record), QStringLiteral("09:07"));
    // 125.5 seconds is shown as 2:06, so the half second rounds up.
    record.duration = 125.5;
    EXPECT_EQ(split::sourceMeta(record), QStringLiteral("09:07 · 2:06"));

    const Version first = version(QStringLiteral("a"));
    const Version edit = version(QStringLiteral("b"), std::nullopt);
    record.versions = {first, edit};
    // With no selection, or a selected id that matches no version, the title falls back to the
    // generic "Версия" and not to any version's mode.
    EXPECT_EQ(split::versionTitle(record, nullptr), QStringLiteral("Версия"));
    record.selectedVersionID = QUuid::createUuid();
    EXPECT_EQ(split::versionTitle(record, nullptr), QStringLiteral("Версия"));
    record.selectedVersionID = edit.id;
    EXPECT_EQ(split::versionTitle(record, nullptr), QStringLiteral("Правка"));
    record.selectedVersionID = first.id;
    EXPECT_EQ(split::versionTitle(record, nullptr), QStringLiteral("Чистка"));
    ProcessingJob job;
    job.title = QStringLiteral("Для ИИ");
    // A running job's title wins over the selected version and gets a trailing ellipsis.
    EXPECT_EQ(split::versionTitle(record, &job), QStringLiteral("Для ИИ…"));
    EXPECT_TRUE(split::railHelp(first).startsWith(QStringLiteral("Чистка · ")));
}

// What the rail shows from the top: "*" the accent dot, "o" a plain dot, "(*)" the pending one.
QString railSeen(SplitView *split)
{
    // With no rail shown the dots are not read at all, so a hidden rail can't pass for an empty
    // one.
    if (!split->railColumn()->isVisibleTo(split))
        return QStringLiteral("no rail");
    QStringList dots;
    // A pending dot reads "(*)" even if it is also selected.
    for (RailDot *dot : split->rail()->dots())
        dots << (dot->isPending()    ? QStringLiteral("(*)")
                 : dot->isSelected() ? QStringLiteral("*")
                                     : QStringLiteral("o"));
    return dots.join(QLatin1Char(' '));
}

TEST(SplitView, TheVersionPaneFollowsTheRecordAndItsRewrite)
{
    struct Case {
        const char *name;
        QStringList versions;
        bool rewrite;
        QString rail;
        QString title;
        bool skeleton;
        int headerLeading;
    };
    // A running rewrite replaces the editor with a pulsing skeleton, hides the version's time and
    // greys the title. The rail's presence moves the header's left margin from 20 to 5.
    const std::vector<Case> cases = {
        {"one version",
         {QStringLiteral("Раз.")},
         false,
         QStringLiteral("no rail"),
         QStringLiteral("Чистка"),
         false,
         20},
        {"first rewrite running", {}, true, QStringLiteral("no rail"), QStringLiteral("Для ИИ…"), true, 20},
        {"two versions",
         {QStringLiteral("Раз."), QStringLiteral("Два.")},
         false,
         QStringLiteral("* o"),
         QStringLiteral("Чистка"),
         false,
         5},
        {"a rewrite over a version",
         {QStringLiteral("Раз.")},
         true,
         QStringLiteral("(*) o"),
         QStringLiteral("Для ИИ…"),
         true,
         5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AreaFixture f;
        f.openRecord(QStringLiteral("раз"), 3, c.versions);
        if (c.rewrite)
            f.startRewrite();
        SplitView *split = f.area->splitView();
        ASSERT_TRUE(f.shows(split));
        EXPECT_EQ(railSeen(split), c.rail);
        EXPECT_EQ(split->versionTitle()->text(), c.title);
        EXPECT_EQ(split->versionTitle()->palette().color(QPalette::WindowText),
                  toQColor(c.rewrite ? Theme::secondary : Theme::text));
        EXPECT_EQ(split->skeleton()->isVisibleTo(split), c.skeleton);
        EXPECT_EQ(split->versionEditor()->isVisibleTo(split), !c.skeleton);
        EXPECT_EQ(split->versionTime()->isVisibleTo(split), !c.rewrite);
        EXPECT_EQ(split->versionHeader()->contentsMargins().left(), c.headerLeading);
        if (c.skeleton)
            EXPECT_TRUE(split->skeleton()->isPulsing());
        else
            EXPECT_EQ(split->versionEditor()->storedText(), c.versions.last());
        EXPECT_EQ(split->sourceEditor()->storedText(), QStringLiteral("раз"));
        EXPECT_TRUE(split->sourceEditor()->isReadOnly());
    }
}

TEST(SplitView, TheNewVersionOfARewriteBecomesTheSelectedNewestDot)
{
    AreaFixture f;
    f.openRecord(QStringLiteral("раз"), 3, {QStringLiteral("Раз.")});
    f.startRewrite();
    // The pending dot is the top one and can't be clicked. Once the rewrite finishes, its version
    // takes that top place and is the one selected.
    RailDot *pending = f.area->splitView()->rail()->dots().first();
    EXPECT_EQ(pending->help(), QStringLiteral("Обрабатываю…"));
    EXPECT_FALSE(pending->isEnabled());
    f.finishRewrite();
    SplitView *split = f.area->splitView();
    EXPECT_EQ(railSeen(split), QStringLiteral("* o"));
    EXPECT_EQ(split->versionEditor()->storedText(), QStringLiteral("РАЗ"));
    EXPECT_TRUE(split->rail()->dots().first()->help().startsWith(QStringLiteral("Для ИИ · ")));
}

TEST(SplitView, ADotSelectsItsVersionUnlessAnEditIsUnsaved)
{
    // Both passes click the bottom dot, which is the older version "Раз.". Only without an unsaved
    // edit does the selection move.
    for (bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved ? "unsaved edit" : "no edit");
        AreaFixture f;
        f.openRecord(QStringLiteral("раз"), 3, {QStringLiteral("Раз."), QStringLiteral("Два.")});
        if (unsaved)
            f.controller.setEditText(QStringLiteral("Два!"));
        f.settle();
        SplitView *split = f.area->splitView();
        split->rail()->dots().last()->click();
        f.settle();
        // With an unsaved edit the click is held as a pending action behind the unsaved bar, and
        // the edit text stays in the editor.
        EXPECT_EQ(f.controller.hasPendingAction(), unsaved);
        EXPECT_EQ(split->versionEditor()->storedText(), unsaved ? QStringLiteral("Два!") : QStringLiteral("Раз."));
        EXPECT_EQ(railSeen(split), unsaved ? QStringLiteral("* o") : QStringLiteral("o *"));
        EXPECT_EQ(f.shows(f.area->unsavedBar()), unsaved);
        // The save button hides while the bar asks.
        EXPECT_FALSE(split->saveButton()->isVisibleTo(split));
    }
}

TEST(SplitView, SaveAndCopyFromEitherPane)
{
    AreaFixture f;
    const Transcript record = f.openRecord(QStringLiteral("раз"), 3, {QStringLiteral("Раз.")});
    SplitView *split = f.area->splitView();
    // The save button appears only once the edit text differs from the stored version.
    EXPECT_FALSE(split->saveButton()->isVisibleTo(split));
    f.controller.setEditText(QStringLiteral("Раз!"));
    f.settle();
    ASSERT_TRUE(split->saveButton()->isVisibleTo(split));

    split->sourceCopy()->click();
    EXPECT_EQ(f.fake.pasteboard->text(), QStringLiteral("раз"));
    EXPECT_EQ(f.controller.lastCopy()->target, CopyTarget::source(record.id));
    // The "copied" flash is keyed by copy target. Flashing the source's target must leave both
    // version copy controls unmarked.
    f.state.flashCopied(CopyTarget::source(record.id));
    f.settle();
    EXPECT_TRUE(split->sourceCopy()->isCopied());
    EXPECT_FALSE(split->versionCopyIcon()->isCopied());
    EXPECT_FALSE(split->versionCopyButton()->isCopied());

    // The version's copy takes the edit text as it stands.
    split->versionCopyButton()->click();
    EXPECT_EQ(f.fake.pasteboard->text(), QStringLiteral("Раз!"));
    EXPECT_EQ(f.controller.lastCopy()->target, CopyTarget::record(record.id));

    // Saving an edit adds a new version with no mode. That is why the title turns to "Правка" and
    // the save button goes away.
    split->saveButton()->click();
    f.settle();
    EXPECT_EQ(f.controller.current()->versions.size(), 2);
    EXPECT_EQ(split->versionTitle()->text(), QStringLiteral("Правка"));
    EXPECT_FALSE(split->saveButton()->isVisibleTo(split));
}

TEST(SplitView, ABlankEditKeepsTheSaveButtonAndSavesNothing)
{
    AreaFixture f;
    f.openRecord(QStringLiteral("раз"), 3, {QStringLiteral("Раз.")});
    // A whitespace-only edit still counts as unsaved, so the button shows. Saving it adds no
    // version and leaves the button in place.
    f.controller.setEditText(QStringLiteral("  \n"));
    f.settle();
    SplitView *split = f.area->splitView();
    ASSERT_TRUE(split->saveButton()->isVisibleTo(split));
    split->saveButton()->click();
    f.settle();
    EXPECT_EQ(f.controller.current()->versions.size(), 1);
    EXPECT_TRUE(split->saveButton()->isVisibleTo(split));
}

TEST(SplitView, TheCopyControlAndTheSourcePaneFollowTheSize)
{
    struct Case {
        QSize size;
        bool button;
        int source;
    };
    const Case cases[] = {
        {{400, 266}, false, 96}, {{419, 300}, false, 108}, {{420, 300}, true, 108}, {{600, 500}, true, 180}};
    AreaFixture f;
    f.openRecord(QStringLiteral("раз"), 3, {QStringLiteral("Раз.")});
    SplitView *split = f.area->splitView();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size.width());
        // The split view is all the area shows: the window's size is its size.
        f.window.resize(c.size);
        f.settle();
        ASSERT_EQ(split->size(), c.size);
        EXPECT_EQ(split->versionCopyButton()->isVisibleTo(split), c.button);
        EXPECT_EQ(split->versionCopyIcon()->isVisibleTo(split), !c.button);
        EXPECT_EQ(split->sourcePane()->height(), c.source);
    }
    // While a rewrite runs the pill is disabled and the icon is not.
    f.startRewrite();
    EXPECT_FALSE(split->versionCopyButton()->isEnabled());
    EXPECT_TRUE(split->versionCopyIcon()->isEnabled());
}

TEST(SplitView, AFailedRewriteShowsItsBannerInTheVersionPane)
{
    AreaFixture f;
    // The fake answers every processing request by throwing `update_required`, so the rewrite
    // fails with an error that has a remedy.
    f.fake.processAnswer = [](const QString &, const ProcessingRequest &) -> QString {
        throw ServerError::code("update_required");
    };
    f.openRecord(QStringLiteral("раз"), 3, {QStringLiteral("Раз.")});
    f.controller.processCurrent(ModeChoice::builtIn(ProcessingMode::prompt));
    // The failure arrives through queued events. They must be drained before settling, or the
    // banner would not exist yet.
    test::drainEvents();
    f.settle();
    SplitView *split = f.area->splitView();
    ASSERT_NE(split->errorBanner(), nullptr);
    EXPECT_EQ(split->errorBanner()->message(), f.controller.processingError()->message);
    ASSERT_NE(split->errorBanner()->actionButton(), nullptr);
    // The banner's button reports the update remedy through the fixture's `remedies` list rather
    // than acting on its own.
    split->errorBanner()->actionButton()->click();
    EXPECT_EQ(f.remedies, QList<Remedy>{Remedy::update});
}

} // namespace
} // namespace quorvel::ui
