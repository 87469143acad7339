/*
 * Tests HotKeyRecorder, the field that records a new key combination. It turns a key press into a
 * candidate, checks it, and writes it through a binding. A fixture puts two recorders and a
 * key-catching widget in an active window, over a fake hot-key backend, an always-trusted
 * PanelState and manually advanced delays. Presses carry X key codes as the native scan code and
 * are sent to the sink. While a recorder runs it swallows them, offers each candidate with a valid
 * modifier to its rule, and either stores it or shows a timed refusal. Starting pauses the
 * center's global keys, and stopping, accepting, hiding or deleting gives them back.
 */
#include "ui/settings/HotKeyRecorder.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "hotkeys/FakeHotKeyBackend.h"
#include "ui/controls/PanelState.h"
#include "ui/kit/DelayedCalls.h"

#include "base/DefaultsStore.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::ui {
namespace {

using namespace std::chrono_literals;

// X key codes (Linux input codes + 8) of the keys the tests press.
constexpr quint32 xEscape = 9;
constexpr quint32 xDigit1 = 10;
constexpr quint32 xR = 27;
constexpr quint32 xY = 29; // types Z with the German layout
constexpr quint32 xControlL = 37;
constexpr quint32 xF5 = 71;

constexpr quint32 cmd = HotKey::commandMask;
constexpr quint32 shift = HotKey::shiftMask;
constexpr quint32 alt = HotKey::optionMask;
constexpr quint32 ctrl = HotKey::controlMask;

const QString needsModifier = QStringLiteral("Нужен Super, Alt или Ctrl");
const QString pressPrompt = QStringLiteral("Нажмите сочетание…");

// A widget of the panel that would take the keys if the field did not swallow them.
class KeySink : public QWidget {
public:
    // Counts key presses that got through, so a test can tell whether the recorder swallowed one.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

// One or two shortcut fields in a window of their own, over a fake window system and manual time.
class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One global key is registered so that pausing shows up as "unregister 1". takeCalls then
        // empties the log before any test starts.
        center.registerHotKey(HotKey{15, alt}, {}, [] {});
        backend->takeCalls();
        auto *layout = new QVBoxLayout(&window);
        // The sink comes first and takes the focus after activation, so every sent press is aimed
        // at it rather than at a recorder.
        sink = new KeySink;
        sink->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(sink);
        // The first field writes `stored` under id "record", and the second writes `otherStored`
        // under id "quick".
        first = makeRecorder(QStringLiteral("record"), stored);
        second = makeRecorder(QStringLiteral("quick"), otherStored);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        sink->setFocus();
    }

    HotKeyRecorder *makeRecorder(const QString &id, HotKey &value)
    {
        // The getter reads the referenced value. The setter writes it, counts the write and notes
        // whether the center was still paused at that moment.
        HotKeyBinding binding{[&value] { return value; },
                              [this, &value](const HotKey &key) {
                                  value = key;
                                  ++writes;
                                  centerPausedAtWrite = center.isPaused();
                              }};
        return new HotKeyRecorder(
            binding, id, state,
            [this](const HotKey &candidate) -> std::optional<QString> {
                offered.push_back(candidate);
                if (refuse && candidate == *refuse)
                    return refusal;
                return std::nullopt;
            },
            center, delays, HotKeyRecorder::Timing{});
    }

    // Sends a key press as the X server would deliver it to the focused widget; answers whether a widget
    // of the panel saw it.
    bool press(quint32 xKeyCode, int qtKey, Qt::KeyboardModifiers modifiers, const QString &text = {})
    {
        const int before = sink->presses;
        // The fourth argument is the native scan code, which carries the X key code the recorder
        // reads.
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, xKeyCode, 0, 0, text);
        QApplication::sendEvent(sink, &event);
        return sink->presses != before;
    }

    std::vector<std::string> centerCalls() { return backend->takeCalls(); }

    MemoryDefaultsStore defaults;
    PanelState state{defaults, [] { return true; }};
    std::shared_ptr<test::FakeHotKeyBackend> backend = std::make_shared<test::FakeHotKeyBackend>();
    HotKeyCenter center{backend};
    ManualDelayedCalls delays;
    QWidget window;
    KeySink *sink = nullptr;
    // `otherStored` is the same Alt + 15 key registered in SetUp.
    HotKey stored{2, ctrl | shift};
    HotKey otherStored{15, alt};
    int writes = 0;
    // This starts true, so the check after a write passes only if a write really happened while
    // the center was unpaused.
    bool centerPausedAtWrite = true;
    std::vector<HotKey> offered;
    std::optional<HotKey> refuse;
    QString refusal = QStringLiteral("Уже показывает окошко");
    HotKeyRecorder *first = nullptr;
    HotKeyRecorder *second = nullptr;
};

struct Candidate {
    const char *name;
    quint32 xKeyCode;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // What is stored afterwards: none keeps the old key.
    std::optional<HotKey> stored;
    // What the field shows: a refusal, the prompt, or (empty) the stored key's name.
    QString shown;
    // Whether the field is still recording after the press.
    bool stillRecording;
    // Whether the press reached the rule; presses refused for a missing modifier never do.
    bool offeredToRule;
};

class RecorderCandidates : public RecorderFixture, public ::testing::WithParamInterface<Candidate> {};

TEST_P(RecorderCandidates, StoreShowAndKeepRecordingAsTheRuleSays)
{
    const Candidate &c = GetParam();
    const HotKey before = stored;
    first->toggle();
    ASSERT_TRUE(first->isRecording());

    // `press` reports whether the sink saw the key, which must never happen while recording.
    EXPECT_FALSE(press(c.xKeyCode, c.qtKey, c.modifiers, c.text)) << "every key press is swallowed while recording";

    // value_or(before) makes an empty `stored` mean the old key is untouched.
    EXPECT_EQ(stored, c.stored.value_or(before));
    EXPECT_EQ(writes, c.stored ? 1 : 0);
    EXPECT_EQ(first->isRecording(), c.stillRecording);
    EXPECT_EQ(state.recordingHotKey().has_value(), c.stillRecording);
    // The center is paused exactly while the field records.
    EXPECT_EQ(center.isPaused(), c.stillRecording);
    EXPECT_EQ(first->shownText(), c.shown.isEmpty() ? stored.displayString() : c.shown);
    EXPECT_EQ(offered.size(), c.offeredToRule ? 1u : 0u);
}

const QString accepted;

INSTANTIATE_TEST_SUITE_P(
    Keys, RecorderCandidates,
    ::testing::Values(
        Candidate{"R", xR, Qt::Key_R, Qt::NoModifier, "r", {}, needsModifier, true, false},
        Candidate{"ShiftR", xR, Qt::Key_R, Qt::ShiftModifier, "R", {}, needsModifier, true, false},
        Candidate{"F5", xF5, Qt::Key_F5, Qt::NoModifier, {}, HotKey{96, 0}, accepted, false, true},
        Candidate{"ShiftF5", xF5, Qt::Key_F5, Qt::ShiftModifier, {}, HotKey{96, shift}, accepted, false, true},
        Candidate{"Escape", xEscape, Qt::Key_Escape, Qt::NoModifier, {}, {}, accepted, false, false},
        Candidate{"ShiftEscape", xEscape, Qt::Key_Escape, Qt::ShiftModifier, {}, {}, needsModifier, true, false},
        Candidate{"SuperEscape", xEscape, Qt::Key_Escape, Qt::MetaModifier, {}, HotKey{53, cmd}, accepted, false, true},
        Candidate{"AltR", xR, Qt::Key_R, Qt::AltModifier, "r", HotKey{15, alt}, accepted, false, true},
        Candidate{"ControlAlone", xControlL, Qt::Key_Control, Qt::ControlModifier, {}, {}, pressPrompt, true, false},
        Candidate{"Super1", xDigit1, Qt::Key_1, Qt::MetaModifier, "1", HotKey{18, cmd}, accepted, false, true},
        // The key at R's place types к with the Russian layout: the same key is recorded.
        Candidate{"AltRWithRussianLayout", xR, 0x041a, Qt::AltModifier, QStringLiteral("к"), HotKey{15, alt}, accepted,
                  false, true},
        // The key at Y's place types z with the German layout: it is recorded by its place, not its letter.
        Candidate{"CtrlZWithGermanLayout", xY, Qt::Key_Z, Qt::ControlModifier, "z", HotKey{16, ctrl}, accepted, false,
                  true},
        // AltGr picks a third level; it is no modifier of a combination.
        Candidate{"AltGrR",
                  xR,
                  Qt::Key_paragraph,
                  Qt::GroupSwitchModifier,
                  QStringLiteral("¶"),
                  {},
                  needsModifier,
                  true,
                  false}),
    [](const ::testing::TestParamInfo<Candidate> &info) { return std::string(info.param.name); });

using Recorder = RecorderFixture;

TEST_F(Recorder, ARefusedCandidateShowsTheRulesTextAndKeepsRecording)
{
    refuse = HotKey{15, alt | shift};
    first->toggle();
    EXPECT_FALSE(press(xR, Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier, "R"));
    EXPECT_EQ(first->shownText(), refusal);
    EXPECT_TRUE(first->isRecording());
    EXPECT_EQ(writes, 0);

    // The refusal lasts 1600 ms: it is still shown at 1599 ms and gives way to the prompt at 1600
    // ms.
    delays.advance(1599ms);
    EXPECT_EQ(first->shownText(), refusal);
    delays.advance(1ms);
    EXPECT_EQ(first->shownText(), pressPrompt);
}

TEST_F(Recorder, ANewerRefusalKeepsItsFullTimeAndTheSameRefusalTwiceEndsWithTheFirst)
{
    refuse = HotKey{15, alt | shift};
    first->toggle();
    // The timeline: the modifier message appears at 0 and the refusal at 1000 ms. At 1600 ms the
    // first timer runs but leaves the newer text, which goes at 2600 ms.
    press(xR, Qt::Key_R, Qt::NoModifier, "r"); // needs a modifier, at 0
    delays.advance(1000ms);
    press(xR, Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier, "R"); // the rule's text, at 1.0 s
    delays.advance(600ms);
    EXPECT_EQ(first->shownText(), refusal) << "the first clear leaves the newer message";
    delays.advance(1000ms);
    EXPECT_EQ(first->shownText(), pressPrompt);

    // Showing the same text twice, at 0 and at 1000 ms, clears at 1600 ms, timed from the first
    // showing.
    press(xR, Qt::Key_R, Qt::NoModifier, "r");
    delays.advance(1000ms);
    press(xR, Qt::Key_R, Qt::NoModifier, "r");
    delays.advance(600ms);
    EXPECT_EQ(first->shownText(), pressPrompt) << "the same text is cleared 1.6 s after its first showing";
}

TEST_F(Recorder, StoppingLeavesARefusalOnShowForItsTime)
{
    first->toggle();
    press(xR, Qt::Key_R, Qt::NoModifier, "r");
    // Escape stops recording, but the earlier message stays until its own 1600 ms run out.
    press(xEscape, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(first->isRecording());
    EXPECT_EQ(first->shownText(), needsModifier);
    delays.advance(1600ms);
    EXPECT_EQ(first->shownText(), stored.displayString());
}

TEST_F(Recorder, TheFieldKeepsItsWidthWhileItPromptsAndRefuses)
{
    const int width = first->sizeHint().width();
    EXPECT_GE(width, HotKeyRecorder::fieldMinimumWidth);
    first->toggle();
    EXPECT_EQ(first->sizeHint().width(), width);
    press(xR, Qt::Key_R, Qt::NoModifier, "r");
    ASSERT_EQ(first->shownText(), needsModifier);
    EXPECT_EQ(first->sizeHint().width(), width);
    // The refusal wraps in that width instead: every line of it is inside the field.
    const QRect text =
        QFontMetrics(first->font())
            .boundingRect(QRect(0, 0, width - 20, 1000), Qt::AlignCenter | Qt::TextWordWrap, needsModifier);
    EXPECT_LE(text.height(), first->sizeHint().height());
}

TEST_F(Recorder, TheGlobalKeysAreBackBeforeTheNewKeyIsWritten)
{
    first->toggle();
    // Starting pauses the center, which unregisters its one key. Accepting resumes it before the
    // write, so the write sees an unpaused center and the key is registered again.
    EXPECT_EQ(centerCalls(), std::vector<std::string>{"unregister 1"});
    press(xR, Qt::Key_R, Qt::AltModifier, "r");
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(centerPausedAtWrite) << "a key registered in answer to the change must reach the window system";
    EXPECT_EQ(centerCalls(), std::vector<std::string>{"register 1 15/2048"});
}

TEST_F(Recorder, TwoFieldsPauseTheCenterOnceAndResumeItOnce)
{
    // The second field overtakes the first. The center stays paused through the handover, so only
    // one unregister is logged.
    first->toggle();
    second->toggle();
    EXPECT_FALSE(first->isRecording());
    EXPECT_TRUE(second->isRecording());
    EXPECT_EQ(first->shownText(), stored.displayString()) << "the overtaken field shows its key again";
    EXPECT_EQ(centerCalls(), std::vector<std::string>{"unregister 1"});
    EXPECT_TRUE(center.isPaused());

    // Only the recording field hears the keys.
    press(xF5, Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(otherStored, (HotKey{96, 0}));
    EXPECT_EQ(stored, (HotKey{2, ctrl | shift}));
    EXPECT_EQ(centerCalls(), std::vector<std::string>{"register 1 15/2048"});
    EXPECT_FALSE(center.isPaused());
}

TEST_F(Recorder, AClickOnTheRecordingFieldStopsIt)
{
    // The first click starts recording and the second stops it, with nothing written.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_TRUE(first->isRecording());
    EXPECT_EQ(first->shownText(), pressPrompt);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_FALSE(first->isRecording());
    EXPECT_FALSE(center.isPaused());
    EXPECT_EQ(writes, 0);
}

TEST_F(Recorder, NoShortcutOfTheApplicationFiresWhileRecording)
{
    int fired = 0;
    // The application shortcut fires on Alt+R while no field records.
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_R), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
    QTest::keyClick(sink, Qt::Key_R, Qt::AltModifier);
    ASSERT_EQ(fired, 1) << "the shortcut works while nothing records";

    const int presses = sink->presses;
    first->toggle();
    // While recording, the press reaches neither the shortcut nor the sink. QTest::keyClick sends
    // no native scan code, so the recorder does not treat it as a candidate and keeps recording.
    QTest::keyClick(sink, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(sink->presses, presses);
    EXPECT_TRUE(first->isRecording()) << "a synthesised key without a key code is no candidate";
}

TEST_F(Recorder, EndsWhenHiddenOrDestroyedAndGivesTheKeysBack)
{
    first->toggle();
    // Hiding the field ends recording and resumes the center.
    first->hide();
    EXPECT_FALSE(state.recordingHotKey());
    EXPECT_FALSE(center.isPaused());

    second->toggle();
    // Deleting a recording field also ends the recording, and afterwards presses reach the sink
    // again.
    delete second;
    second = nullptr;
    EXPECT_FALSE(state.recordingHotKey());
    EXPECT_FALSE(center.isPaused());
    EXPECT_TRUE(press(xR, Qt::Key_R, Qt::NoModifier, "r")) << "keys reach the panel again";
}

TEST_F(Recorder, EndsWhenTheWindowHasNotGotTheKeyboardShortlyAfterTheStart)
{
    int requests = 0;
    // Starting asks the state for the keyboard once.
    state.requestKeyboard = [&] { ++requests; };
    first->toggle();
    EXPECT_EQ(requests, 1);
    // After 500 ms the window is still active, so recording goes on.
    delays.advance(500ms);
    EXPECT_TRUE(first->isRecording()) << "the window is active";

    first->toggle();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // start() begins recording while another window is active. The 500 ms check then finds the
    // keyboard missing and stops it.
    first->start();
    EXPECT_TRUE(first->isRecording());
    delays.advance(500ms);
    EXPECT_FALSE(first->isRecording());
    EXPECT_FALSE(center.isPaused());
}

TEST_F(Recorder, KeepsRecordingWhileAMenuOfTheApplicationIsOpen)
{
    first->toggle();
    QMenu menu;
    menu.addAction(QStringLiteral("Колесо (средняя)"));
    // A popup menu of the application takes focus without ending the recording, both while open
    // and after closing.
    menu.popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(first->isRecording());
    menu.close();
    EXPECT_TRUE(first->isRecording());
}

TEST_F(Recorder, EndsWhenItsWindowLosesTheKeyboard)
{
    first->toggle();
    // Activating another window takes the keyboard, which ends recording at once and resumes the
    // center.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(first->isRecording());
    EXPECT_FALSE(center.isPaused());
}

TEST_F(Recorder, IsNamedByItsKeyAndExplainsItself)
{
    // The accessible name keeps the stored key's name while recording; only the tooltip changes.
    // The hinted size is at least 120 wide and exactly 26 high.
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Сочетание: ") + stored.displayString());
    EXPECT_EQ(first->toolTip(), QStringLiteral("Нажмите, чтобы задать новое сочетание"));
    first->toggle();
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Сочетание: ") + stored.displayString());
    EXPECT_EQ(first->toolTip(), QStringLiteral("Esc — отмена"));
    EXPECT_GE(first->sizeHint().width(), 120);
    EXPECT_EQ(first->sizeHint().height(), 26);
}

} // namespace
} // namespace quorvel::ui
