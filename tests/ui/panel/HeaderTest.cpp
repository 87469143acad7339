/*
 * Tests the panel header's parts: the status line's content in each dictation phase, timecode
 * formatting and ticking from the fixture's clock, and when the record-key hint shows. It also
 * covers the settings and sidebar buttons, the centring of the mode button, and the geometry that
 * keeps status line and mode button apart at narrow and default widths. enterPhase reaches each
 * phase through the controller's own operations, so the widgets react as they would to real state
 * changes. Time comes from the fixture's clock and is advanced by hand, then picked up with
 * tick().
 */
#include "ui/support/PanelFixture.h"

#include "ui/controls/IconButton.h"
#include "ui/kit/Symbols.h"
#include "ui/menus/MenuButtonLabel.h"
#include "ui/panel/MiniSpinner.h"
#include "ui/panel/ModeMenu.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/PulsingDot.h"
#include "ui/panel/StatusLine.h"
#include "ui/panel/Timecode.h"

#include <QFontMetricsF>
#include <QLabel>

#include <gtest/gtest.h>

namespace quorvel::ui {
namespace {

using quorvel::test::drainEvents;
using test::PanelFixture;
using Kind = DictationPhase::Kind;

// Brings the fixture's controller into a phase, through the controller's own operations.
void enterPhase(PanelFixture &f, Kind kind)
{
    switch (kind) {
    case Kind::idle:
        break;
    case Kind::starting:
        // Holding the token gate keeps the controller waiting in the starting phase.
        f.fake.tokenGate.emplace();
        f.controller.start(DictationKind::panel);
        drainEvents();
        break;
    case Kind::recording:
        f.startRecording(DictationKind::panel);
        break;
    case Kind::finishing:
        // Stopping without ending the stream leaves the controller in the finishing phase.
        f.startRecording(DictationKind::panel);
        f.stop();
        break;
    case Kind::error:
        // Reporting a hot key conflict is the way used here to reach the error phase.
        f.controller.reportHotKeyConflicts({QStringLiteral("Alt+R")});
        break;
    }
    ASSERT_EQ(f.controller.phase().kind, kind);
}

// Expected status line content for one phase; text is shown only when not compact.
struct StatusCase {
    const char *name;
    Kind phase;
    StatusLine::Indicator indicator;
    QString text;
    ThemeColor color;
    bool timecode;
};

class StatusLineTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTable, ShowsThePhaseAndLeavesTheTextOutWhenCompact)
{
    const StatusCase &c = GetParam();
    PanelFixture f;
    StatusLine line(f.controller, false, f.clock);
    enterPhase(f, c.phase);
    // Compact mode drops only the text label: indicator, colour and timecode stay the same, and
    // the QLabel count goes from 1 to 0.
    for (const bool compact : {false, true}) {
        line.setCompact(compact);
        const StatusLine::Content &content = line.content();
        EXPECT_EQ(content.indicator, c.indicator);
        EXPECT_EQ(content.text, compact ? std::nullopt : std::optional(c.text));
        EXPECT_EQ(content.color, c.color);
        EXPECT_EQ(content.timecode, c.timecode);
        EXPECT_EQ(line.findChildren<QLabel *>().size(), compact ? 0 : 1);
        EXPECT_EQ(line.timecodeWidget() != nullptr, c.timecode);
        switch (c.indicator) {
        case StatusLine::Indicator::none:
            EXPECT_EQ(line.indicatorWidget(), nullptr);
            break;
        case StatusLine::Indicator::spinner:
            EXPECT_NE(qobject_cast<MiniSpinner *>(line.indicatorWidget()), nullptr);
            break;
        case StatusLine::Indicator::dot:
            EXPECT_NE(qobject_cast<PulsingDot *>(line.indicatorWidget()), nullptr);
            break;
        case StatusLine::Indicator::errorSymbol:
            EXPECT_NE(qobject_cast<MenuButtonLabel *>(line.indicatorWidget()), nullptr);
            break;
        }
    }
}

// Starting and finishing both show a spinner; only recording shows the dot, the timecode and the
// main text colour.
INSTANTIATE_TEST_SUITE_P(Cases, StatusLineTable,
                         ::testing::Values(StatusCase{"Idle", Kind::idle, StatusLine::Indicator::none,
                                                      QStringLiteral("Quorvel"), Theme::secondary, false},
                                           StatusCase{"Starting", Kind::starting, StatusLine::Indicator::spinner,
                                                      QStringLiteral("Включаю микрофон…"), Theme::secondary, false},
                                           StatusCase{"Recording", Kind::recording, StatusLine::Indicator::dot,
                                                      QStringLiteral("Запись"), Theme::text, true},
                                           StatusCase{"Finishing", Kind::finishing, StatusLine::Indicator::spinner,
                                                      QStringLiteral("Дораспознаю…"), Theme::secondary, false},
                                           StatusCase{"Error", Kind::error, StatusLine::Indicator::errorSymbol,
                                                      QStringLiteral("Ошибка"), Theme::error, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StatusLine, EachRecordingMakesANewDotAndTimecodeFromItsStart)
{
    PanelFixture f;
    StatusLine line(f.controller, false, f.clock);
    f.startRecording(DictationKind::panel);
    // The QPointer turns null when the dot widget is destroyed, which proves the second recording
    // made a new dot.
    QPointer<QWidget> firstDot = line.indicatorWidget();
    ASSERT_TRUE(firstDot);
    // The clock moves only when advanced, and the timecode redraws on tick(), so 7 s reads as
    // 0:07.
    f.clock.advance(std::chrono::seconds(7));
    static_cast<Timecode *>(line.timecodeWidget())->tick();
    EXPECT_EQ(static_cast<Timecode *>(line.timecodeWidget())->text(), QStringLiteral("0:07"));
    f.stop();
    // Ending the stream completes finishing, so a new recording can start.
    f.endStream();
    f.startRecording(DictationKind::panel);
    // Events are drained before firstDot is checked, so a deletion the event loop carries out has
    // happened by then.
    drainEvents();
    EXPECT_FALSE(firstDot);
    ASSERT_NE(line.timecodeWidget(), nullptr);
    // The new timecode counts from the new start, not from the first recording.
    EXPECT_EQ(static_cast<Timecode *>(line.timecodeWidget())->text(), QStringLiteral("0:00"));
}

struct TimecodeCase {
    const char *name;
    std::optional<qint64> sinceMs; // relative to now; none: no start
    QString expected;
};

class TimecodeTable : public ::testing::TestWithParam<TimecodeCase> {};

TEST_P(TimecodeTable, CountsWholeSecondsAsMinutesAndTwoDigitSeconds)
{
    // A fixed now; since = now − sinceMs, so a negative sinceMs puts the start in the future.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    const std::optional<QDateTime> since =
        GetParam().sinceMs ? std::optional(now.addMSecs(-*GetParam().sinceMs)) : std::nullopt;
    EXPECT_EQ(Timecode::format(since, now), GetParam().expected);
}

// Seconds are truncated (999 ms gives 0:00, 59'999 gives 0:59), and minutes do not roll into
// hours: 3'700'000 ms is 3700 s, which is 61 min 40 s, giving 61:40. A start in the future clamps
// to 0:00.
INSTANTIATE_TEST_SUITE_P(Cases, TimecodeTable,
                         ::testing::Values(TimecodeCase{"NoStart", std::nullopt, QStringLiteral("0:00")},
                                           TimecodeCase{"JustStarted", 0, QStringLiteral("0:00")},
                                           TimecodeCase{"AlmostASecond", 999, QStringLiteral("0:00")},
                                           TimecodeCase{"SevenSeconds", 7'400, QStringLiteral("0:07")},
                                           TimecodeCase{"AlmostAMinute", 59'999, QStringLiteral("0:59")},
                                           TimecodeCase{"OneMinuteFive", 65'000, QStringLiteral("1:05")},
                                           TimecodeCase{"SixtyOneMinutesForty", 3'700'000, QStringLiteral("61:40")},
                                           TimecodeCase{"ClockMovedBack", -5'000, QStringLiteral("0:00")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Timecode, RedrawsFromTheClockAtEachTick)
{
    PanelFixture f;
    // Starts at the clock's current time; 61 s later one tick reads 1:01.
    Timecode timecode(f.clock.now(), f.clock);
    EXPECT_EQ(timecode.text(), QStringLiteral("0:00"));
    f.clock.advance(std::chrono::seconds(61));
    timecode.tick();
    EXPECT_EQ(timecode.text(), QStringLiteral("1:01"));
}

// Holds header width, phase, whether a record is open, and the expected hint visibility and
// compactness of the status line.
struct HintCase {
    const char *name;
    int width;
    Kind phase;
    bool recordShown;
    bool hintShown;
    bool compact;
};

class KeyHintTable : public ::testing::TestWithParam<HintCase> {};

TEST_P(KeyHintTable, ShowsTheRecordKeyOnlyWhenWideIdleAndARecordIsShown)
{
    const HintCase &c = GetParam();
    PanelFixture f;
    if (c.recordShown) {
        f.controller.open(f.addRecord(QStringLiteral("запись")));
        // A record saved by the dictation below would become current anyway; keep it shown.
    }
    PanelHeader header(f.controller, f.state, f.clock);
    header.resize(c.width, PanelHeader::height);
    header.show();
    enterPhase(f, c.phase);
    // Compact below 400 (399 yes, 400 no); the hint needs a width of at least 600 (599 no, 600
    // yes), an idle or error phase and a shown record.
    EXPECT_EQ(!header.hintLabel()->isHidden(), c.hintShown);
    EXPECT_EQ(header.statusLine()->isCompact(), c.compact);
    if (c.hintShown) {
        EXPECT_EQ(header.hintLabel()->text(),
                  f.settings.recordHotKey().displayString() + QStringLiteral(" — диктовать"));
    }
    // keyHint itself ignores width: it is empty without a shown record or in the starting,
    // recording and finishing phases.
    EXPECT_EQ(keyHint(f.controller, f.state).isEmpty(),
              !c.recordShown || (c.phase != Kind::idle && c.phase != Kind::error));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyHintTable,
                         ::testing::Values(HintCase{"NarrowIsCompact", 399, Kind::idle, true, false, true},
                                           HintCase{"FourHundredIsNotCompact", 400, Kind::idle, true, false, false},
                                           HintCase{"BelowSixHundredNoHint", 599, Kind::idle, true, false, false},
                                           HintCase{"WideIdleWithRecord", 600, Kind::idle, true, true, false},
                                           HintCase{"WideIdleWithoutRecord", 800, Kind::idle, false, false, false},
                                           HintCase{"WideErrorWithRecord", 800, Kind::error, true, true, false},
                                           HintCase{"WideStarting", 800, Kind::starting, true, false, false},
                                           HintCase{"WideRecording", 800, Kind::recording, true, false, false},
                                           HintCase{"WideFinishing", 800, Kind::finishing, true, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PanelHeader, SettingsButtonIsDisabledWhileBusyAndTheSidebarButtonStillWorks)
{
    PanelFixture f;
    PanelHeader header(f.controller, f.state, f.clock);
    header.resize(500, PanelHeader::height);
    header.show();
    EXPECT_EQ(header.sidebarButton()->help(), QStringLiteral("Показать историю"));
    EXPECT_EQ(header.settingsButton()->help(), QStringLiteral("Настройки"));
    // The settings button toggles the settings view, and its help text and active state follow it.
    header.settingsButton()->click();
    EXPECT_TRUE(f.state.showingSettings());
    EXPECT_TRUE(header.settingsButton()->isActive());
    EXPECT_EQ(header.settingsButton()->help(), QStringLiteral("Закрыть настройки"));
    header.settingsButton()->click();
    EXPECT_FALSE(f.state.showingSettings());

    f.startRecording(DictationKind::panel);
    // While recording, only settings is disabled; the sidebar button still toggles and updates its
    // help text.
    EXPECT_FALSE(header.settingsButton()->isEnabled());
    header.sidebarButton()->click();
    EXPECT_TRUE(f.state.sidebarOpen());
    EXPECT_TRUE(header.sidebarButton()->isActive());
    EXPECT_EQ(header.sidebarButton()->help(), QStringLiteral("Скрыть историю"));
    f.stop();
    f.endStream();
    // Settings becomes usable again once the dictation has fully ended.
    EXPECT_TRUE(header.settingsButton()->isEnabled());
}

TEST(PanelHeader, TheModeButtonIsCentredOnePixelRightOfTheMiddle)
{
    PanelFixture f;
    PanelHeader header(f.controller, f.state, f.clock);
    header.show();
    for (const int width : {380, 501, 720}) {
        header.resize(width, PanelHeader::height);
        const QRect button = header.modeMenu()->geometry();
        // Twice the button's centre against twice the row's: (12 + (w - 10)) = w + 2.
        EXPECT_LE(std::abs((2 * button.x() + button.width()) - (width + 2)), 1) << width;
        // Vertically the button is centred in the header's height, within 1 px.
        EXPECT_LE(std::abs((2 * button.y() + button.height()) - PanelHeader::height), 1) << width;
    }
}

// The header at the panel's least and default widths, in every phase, with the shortest built-in mode
// title and with a custom mode name of the longest length allowed: the mode button and the status line
// never overlap, nothing passes the header's edges, and a text that does not fit is cut with "…" to a
// width it really fits in (never drawn whole and clipped).
struct HeaderGeometryCase {
    const char *name;
    int width;
    Kind phase;
    bool longMode;
    // What the status line must show at least: its first word whole (empty: no text, compact).
    QString statusStart;
};

// GoogleTest calls PrintTo to show a parameter in failure output; only the name is printed.
void PrintTo(const HeaderGeometryCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeaderGeometryTable : public ::testing::TestWithParam<HeaderGeometryCase> {};

TEST_P(HeaderGeometryTable, StatusAndModeButtonShareTheRowWithoutOverlapping)
{
    const HeaderGeometryCase &c = GetParam();
    PanelFixture f;
    const QString longName = QStringLiteral("Деловое письмо партнёрам");
    // The ASSERT pins the sample at exactly 24 characters, so the table keeps testing that length
    // if the text is edited.
    ASSERT_EQ(longName.size(), 24);
    if (c.longMode)
        f.settings.setMode(ModeChoice::custom(f.addCustomMode(longName, QStringLiteral("x")).id));
    PanelHeader header(f.controller, f.state, f.clock);
    header.resize(c.width, PanelHeader::height);
    header.show();
    enterPhase(f, c.phase);
    // Drains events so the layout changes triggered by the phase change take effect before
    // geometry is read.
    drainEvents();

    const QRect row = header.rect();
    const StatusLine *status = header.statusLine();
    const ModeMenu *mode = header.modeMenu();
    // Only visible direct children are checked against the header's own rectangle.
    for (const QWidget *child : header.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            EXPECT_TRUE(row.contains(child->geometry())) << child->metaObject()->className();
        }
    }
    // Side by side, at least the gap apart, on either side of the button.
    EXPECT_LE(status->geometry().right() + PanelHeader::gap, mode->geometry().left());
    EXPECT_LE(mode->geometry().right() + PanelHeader::gap, header.settingsButton()->geometry().left());
    // The status line's parts all lie inside it.
    for (const QWidget *part : status->findChildren<QWidget *>()) {
        if (part->isVisible()) {
            // Maps each visible part's right edge into the status line's coordinates; it must not
            // pass the status line's width.
            EXPECT_LE(part->mapTo(status, QPoint(part->width(), 0)).x(), status->width())
                << part->metaObject()->className();
        }
    }

    // The status text: whole, or cut with "…" into a width that holds it, and never less than its first word.
    const QString shown = status->shownText();
    if (c.statusStart.isEmpty()) {
        EXPECT_TRUE(shown.isEmpty());
    } else {
        const QLabel *text = status->findChild<QLabel *>();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(shown == status->content().text || shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        // Measured with the label's own font, so a cut text must really fit its label rather than
        // rely on clipping.
        EXPECT_LE(text->fontMetrics().horizontalAdvance(shown), text->width()) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(c.statusStart)) << shown.toStdString();
    }
    // The mode title: whole, or cut with "…" into the room its label has.
    const MenuButtonLabel *label = mode->modeLabel();
    const QString title = label->shownText();
    // title.size() > 1 rules out a title cut down to a bare "…".
    EXPECT_TRUE(title == label->text()->text || (title.endsWith(QStringLiteral("…")) && title.size() > 1))
        << title.toStdString();
    EXPECT_LE(label->geometry().right(), mode->width());
    // The room for the title is the label width minus the symbol's box and the spacing; +0.5
    // absorbs rounding of the fractional advance.
    EXPECT_LE(QFontMetricsF(label->text()->font).horizontalAdvance(title),
              label->width() - symbols::boxSize(label->symbol()->pixels) - MenuButtonLabel::spacing + 0.5);
}

// At 380 the status line is compact and shows no text (empty statusStart); at 400 it is just wide
// enough for text; at 600 the key hint also takes room.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderGeometryTable,
    ::testing::Values(
        HeaderGeometryCase{"DefaultStartingAsIs", 460, Kind::starting, false, QStringLiteral("Включаю")},
        HeaderGeometryCase{"DefaultStartingLongMode", 460, Kind::starting, true, QStringLiteral("Включаю")},
        HeaderGeometryCase{"DefaultRecordingLongMode", 460, Kind::recording, true, QStringLiteral("Запись")},
        HeaderGeometryCase{"DefaultFinishingLongMode", 460, Kind::finishing, true, QStringLiteral("Дораспознаю…")},
        HeaderGeometryCase{"DefaultIdleLongMode", 460, Kind::idle, true, QStringLiteral("Quorvel")},
        HeaderGeometryCase{"DefaultErrorLongMode", 460, Kind::error, true, QStringLiteral("Ошибка")},
        HeaderGeometryCase{"JustWideEnoughForTextsStarting", 400, Kind::starting, true, QStringLiteral("Включаю")},
        HeaderGeometryCase{"LeastRecordingLongMode", 380, Kind::recording, true, QString()},
        HeaderGeometryCase{"LeastStartingLongMode", 380, Kind::starting, true, QString()},
        HeaderGeometryCase{"WideWithHintLongMode", 600, Kind::error, true, QStringLiteral("Ошибка")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModeMenu, LabelAndTooltipFollowTheContextApplicationsMode)
{
    PanelFixture f;
    ModeMenu button(f.controller, f.state);
    EXPECT_EQ(button.modeLabel()->symbol()->name, QStringLiteral("text.alignleft"));
    EXPECT_EQ(button.modeLabel()->text()->text, QStringLiteral("Как есть"));
    // With no context application, the tooltip describes the global mode.
    EXPECT_EQ(button.toolTip(), QStringLiteral("Режим обработки: применяется после остановки записи"));

    f.controller.captureContext();
    const QString app = *f.controller.contextAppName();
    // Once an application is captured, the tooltip names it and says the choice is remembered for
    // it.
    EXPECT_EQ(button.toolTip(),
              QStringLiteral("Режим обработки для «") + app + QStringLiteral("» — запоминается для этой программы"));
    // The width is taken before switching to a longer title, so the size hint can be seen to grow.
    const int narrow = button.sizeHint().width();
    f.controller.chooseModeForApp(ModeChoice::builtIn(ProcessingMode::postirony));
    EXPECT_EQ(button.modeLabel()->symbol()->name, QStringLiteral("wand.and.stars"));
    EXPECT_EQ(button.modeLabel()->text()->text, QStringLiteral("Постирония"));
    EXPECT_GT(button.sizeHint().width(), narrow);

    const CustomMode mode = f.addCustomMode(QStringLiteral("Письмо"), QStringLiteral("x"));
    f.controller.chooseModeForApp(ModeChoice::custom(mode.id));
    EXPECT_EQ(button.modeLabel()->text()->text, QStringLiteral("Письмо"));
    f.settings.deleteCustomMode(mode.id);
    // After the remembered custom mode is deleted, label and symbol fall back to the as-is mode.
    EXPECT_EQ(button.modeLabel()->text()->text, QStringLiteral("Как есть"));
    EXPECT_EQ(button.modeLabel()->symbol()->name, QStringLiteral("text.alignleft"));
}

} // namespace
} // namespace quorvel::ui
