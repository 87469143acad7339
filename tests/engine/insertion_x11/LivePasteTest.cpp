/*
 * Runs Inserter with its live seams against the test desktop and a real paste target process,
 * checking the keystroke the target receives, the text it ends up with and the clipboard contents
 * it gets back. The fixture opens one connection shared by keyboard layout, synthetic input,
 * active window and selection reader, and installs the layout globally for each test. The tests
 * cover Cyrillic text with the Russian group locked, a target stopped past the restore's half
 * second, the paste chord per layout and window class, password fields, a server without XTEST and
 * the active window's class.
 */
#include "ClipboardContents.h"
#include "OtherXClient.h"
#include "TargetApp.h"
#include "TestDesktop.h"

#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "engine/insertion/ClipboardPasteboard.h"
#include "engine/insertion/LiveEnvironment.h"
#include "platform/linux/AtspiAccessibilityFocus.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11SelectionReader.h"
#include "platform/x11/X11SyntheticInput.h"
#include "support/EventLoop.h"
#include "support/ManualSleeper.h"

#include "../../apps/paste_target/SampleClipboard.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <utility>

namespace quorvel {
namespace {

using test::TargetApp;
using namespace std::chrono_literals;

// The live seams over a connection of their own to the test desktop, as the application makes them.
class LivePasteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every seam is built on this connection, so nothing works without it.
        ASSERT_TRUE(connection->isValid());
        layout = std::make_shared<x11::X11KeyboardLayout>(connection);
        // Installed globally for the key lookups, and removed in TearDown so that no later test
        // keeps this connection's layout.
        installKeyboardLayout(layout);
    }
    void TearDown() override { installKeyboardLayout(nullptr); }

    std::unique_ptr<Inserter> makeInserter(std::shared_ptr<AccessibilityFocus> focus = {})
    {
        return std::make_unique<Inserter>(liveEnvironment({pasteboard, input, window, std::move(focus)}));
    }

    // Gives the field the focus and waits until the window manager says the target is in front.
    bool focus(TargetApp &target, const QByteArray &field)
    {
        // Focus alone is not enough: the inserter compares the front process with the expected
        // one, so the window manager must report the target first.
        return target.ask("focus " + field, "focused " + field) &&
               test::runUntil([&] { return window->processIdentifier() == target.pid(); });
    }

    // Inserts and waits for the outcome.
    std::optional<InsertOutcome> insert(Inserter &inserter, const QString &text, std::optional<qint32> expected)
    {
        // Stays empty if the event loop stops waiting before the completion runs.
        std::optional<InsertOutcome> outcome;
        inserter.insert(text, expected, [&](InsertOutcome result) { outcome = result; });
        test::runUntil([&] { return outcome.has_value(); });
        return outcome;
    }

    // All seams share this single connection.
    std::shared_ptr<x11::XcbConnection> connection = x11::XcbConnection::open();
    std::shared_ptr<x11::X11KeyboardLayout> layout;
    std::shared_ptr<x11::X11SyntheticInput> input = std::make_shared<x11::X11SyntheticInput>(connection);
    std::shared_ptr<x11::X11ActiveWindow> window = std::make_shared<x11::X11ActiveWindow>(connection);
    std::shared_ptr<ClipboardPasteboard> pasteboard =
        std::make_shared<ClipboardPasteboard>(std::make_shared<x11::X11SelectionReader>(connection));
};

TEST_F(LivePasteTest, PastesCyrillicWithTheRussianGroupAndGivesEveryFormatBack)
{
    // Locking group 1 then selects the second layout, ru, as the active group.
    ASSERT_TRUE(test::TestDesktop::current()->server().setLayouts(QStringLiteral("us,ru")));
    TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(target.ask("copy", "copied"));
    ASSERT_TRUE(focus(target, "text"));
    test::OtherXClient keyboard(test::TestDesktop::current()->server().display());
    keyboard.lockGroup(1);
    ASSERT_EQ(keyboard.lockedGroup(), 1);

    const auto inserter = makeInserter();
    const QString text = QStringLiteral("Привет, мир! Ёлка и Hello 123");
    EXPECT_EQ(insert(*inserter, text, target.pid()), InsertOutcome::inserted);
    // The chord arrives as keycode 55 with Control, the same key as the us case of the chord test,
    // though the Russian group is locked.
    EXPECT_TRUE(target.take("key code=55 mods=ctrl"));
    ASSERT_TRUE(test::runUntil([&] { return target.texts("text").contains(text); }));

    // Waits for the restore before reading, so the target's own copy has to be back byte for byte.
    ASSERT_TRUE(test::runUntil([&] { return !inserter->hasPendingRestore(); }));
    test::expectSampleClipboardBack();
}

// Keeps a program from running (SIGSTOP) for as long as it lives, as a loaded machine may.
class Stopped {
public:
    // Stops the process at once; resume sends SIGCONT at most once, and the exchange keeps the
    // destructor from sending it again.
    explicit Stopped(qint64 pid) : m_pid(pid_t(pid)) { ::kill(m_pid, SIGSTOP); }
    ~Stopped() { resume(); }
    void resume()
    {
        if (std::exchange(m_stopped, false))
            ::kill(m_pid, SIGCONT);
    }

private:
    pid_t m_pid;
    bool m_stopped = true;
};

// The target handles the paste keystroke only after the restore's half second: it still gets the text,
// and the other program's contents come back after it has taken it.
TEST_F(LivePasteTest, ATargetTooBusyToTakeTheTextAtOnceStillGetsIt)
{
    TargetApp target;
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(focus(target, "text"));
    // Copied before (by this process, so that the stopped target need not answer the snapshot).
    pasteboard->writeItems({PasteboardItem{sampleClipboard()}});
    test::ManualSleeper sleeper;
    Inserter inserter(liveEnvironment({pasteboard, input, window, {}}),
                      InserterTiming{.clock = &sleeper.clock, .sleep = sleeper.sleep()});

    Stopped busy(target.pid());
    const QString text = QStringLiteral("Привет, мир!");
    // The outcome arrives while the target is stopped, since sending the keystroke needs nothing
    // from it.
    EXPECT_EQ(insert(inserter, text, target.pid()), InsertOutcome::inserted);
    // The half second passes with the text not taken, so the restore keeps waiting.
    sleeper.advance(500ms);
    busy.resume();
    EXPECT_TRUE(target.take("key code=55 mods=ctrl"));
    ASSERT_TRUE(test::runUntil([&] { return target.texts("text").contains(text); }));

    // The next 30 ms poll sees the text taken and restores the old contents.
    sleeper.advance(30ms);
    EXPECT_FALSE(inserter.hasPendingRestore());
    test::expectSampleClipboardBack();
}

struct ChordCase {
    const char *name;
    QString layout;
    QStringList arguments;
    // The line the target must print for the keystroke it received.
    QByteArray keyLine;
};

void PrintTo(const ChordCase &c, std::ostream *os)
{
    *os << c.name;
}

class PasteChordTest : public LivePasteTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(PasteChordTest, PressesTheLayoutsVWithControlAndShiftForTerminals)
{
    ASSERT_TRUE(test::TestDesktop::current()->server().setLayouts(GetParam().layout));
    // Waits until the new layout's v has a keycode, since the switch reaches the lookup only
    // through server events.
    ASSERT_TRUE(test::runUntil([] { return keyCodeForCharacter(u"v").has_value(); }));
    TargetApp target(GetParam().arguments);
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(focus(target, "text"));
    const auto inserter = makeInserter();
    EXPECT_EQ(insert(*inserter, QStringLiteral("abc"), target.pid()), InsertOutcome::inserted);
    EXPECT_TRUE(target.take(GetParam().keyLine));
}

// A window whose class is xterm gets Control+Shift; under Dvorak the v is typed with keycode 60.
INSTANTIATE_TEST_SUITE_P(Cases, PasteChordTest,
                         ::testing::Values(ChordCase{"application", QStringLiteral("us"), {}, "key code=55 mods=ctrl"},
                                           ChordCase{"terminal",
                                                     QStringLiteral("us"),
                                                     {QStringLiteral("--class"), QStringLiteral("xterm")},
                                                     "key code=55 mods=ctrl+shift"},
                                           // Dvorak types v on the key that QWERTY has "." on.
                                           ChordCase{
                                               "dvorak", QStringLiteral("us(dvorak)"), {}, "key code=60 mods=ctrl"}),
                         [](const auto &info) { return std::string(info.param.name); });

// What the secure-field check answers now.
bool focusIsSecure(const std::shared_ptr<AccessibilityFocus> &focus)
{
    std::optional<bool> secure;
    QCoro::Task<bool> asking = focusedFieldIsSecure(focus);
    asking.then([&](bool value) { secure = value; });
    test::runUntil([&] { return secure.has_value(); });
    // An answer that has not arrived counts as not secure.
    return secure.value_or(false);
}

TEST_F(LivePasteTest, PasswordFieldIsOnlyCopied)
{
    // Listens on the accessibility bus; the Qt variable makes the target join it as well.
    auto accessibility = std::make_shared<linux_desktop::AtspiAccessibilityFocus>();
    ASSERT_TRUE(test::runUntil([&] { return accessibility->isListening(); }));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    TargetApp target({}, environment);
    ASSERT_TRUE(target.take("ready"));
    // The application joins the accessibility bus a moment after it shows; focus changes before
    // that go unannounced, so the fields take turns until one is seen.
    ASSERT_TRUE(test::runUntil([&] {
        target.ask("focus text", "focused text");
        target.ask("focus password", "focused password");
        // Each try alternates the fields and then gives the secure check 200 ms to report the
        // password field.
        return test::runUntil([&] { return focusIsSecure(accessibility); }, std::chrono::milliseconds(200));
    }));
    ASSERT_TRUE(test::runUntil([&] { return window->processIdentifier() == target.pid(); }));

    const auto inserter = makeInserter(accessibility);
    const QString text = QStringLiteral("секрет");
    // Copied only: the clipboard holds the text and the password field got nothing.
    EXPECT_EQ(insert(*inserter, text, target.pid()), InsertOutcome::copiedSecureField);
    EXPECT_EQ(pasteboard->items().value(0).formats.value(0).second, text.toUtf8());
    EXPECT_TRUE(target.texts("password").isEmpty());

    // The text field next to it is no password field.
    ASSERT_TRUE(focus(target, "text"));
    // Waits for the check to see the text field before inserting there.
    EXPECT_TRUE(test::runUntil([&] { return !focusIsSecure(accessibility); }));
    EXPECT_EQ(insert(*inserter, text, target.pid()), InsertOutcome::inserted);
    EXPECT_TRUE(test::runUntil([&] { return target.texts("text").contains(text); }));
}

TEST_F(LivePasteTest, WithoutXtestTheTextIsOnlyCopied)
{
    // A private server without XTEST; only the input seam moves to it, while pasteboard and window
    // stay on the test desktop.
    test::PrivateXServer bare({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    ASSERT_TRUE(bare.isRunning()) << bare.failure().toStdString();
    const auto bareConnection = x11::XcbConnection::open(bare.display());
    ASSERT_TRUE(bareConnection->isValid());
    input = std::make_shared<x11::X11SyntheticInput>(bareConnection);
    EXPECT_FALSE(input->isAvailable());

    const auto inserter = makeInserter();
    std::optional<InsertOutcome> outcome;
    inserter->insert(QStringLiteral("текст"), std::nullopt, [&](InsertOutcome result) { outcome = result; });
    // Without XTEST the answer comes before insert returns, with no event loop run, and the text
    // is still copied.
    EXPECT_EQ(outcome, InsertOutcome::copiedNoPermission);
    EXPECT_EQ(pasteboard->items().value(0).formats.value(0).second, QStringLiteral("текст").toUtf8());
}

TEST_F(LivePasteTest, ActiveWindowNamesItsProcessAndClass)
{
    TargetApp target({QStringLiteral("--class"), QStringLiteral("konsole")});
    ASSERT_TRUE(target.take("ready"));
    ASSERT_TRUE(focus(target, "text"));
    // The class is compared in lower case, so a capitalized class still matches.
    EXPECT_EQ(window->applicationClass().toLower(), QStringLiteral("konsole"));
}

} // namespace
} // namespace quorvel
