/*
 * Drives the default dictation key through a private X server: another X client presses real keys,
 * the X11 hot-key backend hands them to the HotKeyCenter, and DictationHotKeys passes them to a
 * TriggerRouter and a FakeDictationTarget. X events arrive asynchronously, so each test waits with
 * runUntil for the expected number of calls before advancing the manual timer or checking the log.
 */
#include "FakeDictationTarget.h"
#include "OtherXClient.h"
#include "PrivateXServer.h"

#include "base/DefaultsStore.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "core/settings/AppSettings.h"
#include "engine/session/DictationHotKeys.h"
#include "engine/session/TriggerRouter.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/XcbConnection.h"
#include "support/EventLoop.h"
#include "support/ManualTimerSource.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// Turns a HotKey key code into the key code the X server uses.
quint8 xKey(quint32 keyCode)
{
    return *x11::xKeyCodeForKeyCode(keyCode);
}

const quint8 optionKey = xKey(58);
const quint8 rKey = xKey(15);

// The default dictation key, Option-R, held and tapped by another X client. The hold time runs on a
// manual timer, so a hold is a press, the timer moved on, and a release.
class TriggerKeysX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        ASSERT_TRUE(other.isConnected());
        ASSERT_TRUE(connection->isValid());
        // The record and quick keys must be the same key, so pressing it goes through the router's
        // tap-or-hold logic.
        ASSERT_EQ(settings.recordHotKey(), settings.quickHotKey());
        ASSERT_TRUE(keys.install().isEmpty());
    }

    bool waitForCalls(qsizetype count)
    {
        return runUntil([&] { return dictation.calls.size() >= count; });
    }

    PrivateXServer server;
    OtherXClient other{server.display()};
    std::shared_ptr<x11::XcbConnection> connection = x11::XcbConnection::open(server.display());
    HotKeyCenter center{std::make_shared<x11::X11HotKeyBackend>(connection)};
    MemoryDefaultsStore defaults;
    AppSettings settings{defaults, false};
    FakeDictationTarget dictation;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    // No mouse trigger and an always-true trust check; the hold is 300 ms on the manual timers, so
    // the 500 ms and 300 ms advances below both complete a hold.
    TriggerRouter router{dictation, settings, nullptr, [] { return true; }, TriggerTiming{300ms, timers}};
    DictationHotKeys keys{center, settings, router, dictation};
};

TEST_F(TriggerKeysX11Test, HeldKeyMakesAQuickDictationThatItsReleaseStops)
{
    other.press(optionKey);
    other.press(rKey);
    // Waiting for "start pending" first makes sure the hold timer is armed before it is moved on.
    ASSERT_TRUE(waitForCalls(1));
    timers->advance(500ms);
    other.release(rKey);
    other.release(optionKey);
    ASSERT_TRUE(waitForCalls(3));
    // Runs any events still pending, so a stray extra call would show in the comparison.
    drainEvents();
    EXPECT_EQ(dictation.calls, (QStringList{"start pending", "resolve quick", "stop"}));
}

TEST_F(TriggerKeysX11Test, TapMakesAPanelDictationThatTheNextTapStops)
{
    other.tap({optionKey, rKey});
    ASSERT_TRUE(waitForCalls(2));
    timers->advance(500ms);
    EXPECT_EQ(dictation.calls, (QStringList{"start pending", "resolve panel"}));

    other.tap({optionKey, rKey});
    ASSERT_TRUE(waitForCalls(3));
    // The second tap's stop can come before its release is handled, so the test also waits for the
    // trigger to be up.
    ASSERT_TRUE(runUntil([&] { return !router.triggerDown(); }));
    drainEvents();
    EXPECT_EQ(dictation.calls, (QStringList{"start pending", "resolve panel", "stop"}));
}

// The modifier is released before the key, and the key's release must still stop the quick
// dictation.
TEST_F(TriggerKeysX11Test, ReleaseCountsWhenTheModifierWentUpFirst)
{
    other.press(optionKey);
    other.press(rKey);
    ASSERT_TRUE(waitForCalls(1));
    timers->advance(300ms);
    other.release(optionKey);
    other.release(rKey);
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(dictation.calls.last(), "stop");
    EXPECT_FALSE(router.triggerDown());
}

} // namespace
} // namespace quorvel::test
