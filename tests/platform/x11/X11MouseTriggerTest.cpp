/*
 * Checks X11MouseTrigger on a private server. A chosen extra button must drive the press and
 * release handlers while no other client sees it, and the button must be grabbed and given back
 * just as start and stop say. OtherXClient moves the pointer, clicks and probes grabs as a second
 * application, and WatchedWindow shows what reaches a plain window. Every X error arriving on the
 * shared connection is counted, and the tests expect none.
 */
#include "platform/x11/X11MouseTrigger.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/X11MouseButtons.h"
#include "platform/x11/XcbConnection.h"

#include "OtherXClient.h"
#include "PrivateXServer.h"
#include "WatchedWindow.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorvel {
namespace {

using x11::X11MouseTrigger;
using x11::XcbConnection;
using Seen = test::WatchedWindow::Seen;

// Core X button numbers; 8 and 9 are the usual back and forward buttons.
constexpr quint8 leftButton = 1;
constexpr quint8 middleButton = 2;
constexpr quint8 backButton = 8;
constexpr quint8 forwardButton = 9;
// The settings' numbers of the trigger buttons.
constexpr int middleSetting = 2;
constexpr int backSetting = 3;
constexpr int forwardSetting = 4;

class X11Mouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        ASSERT_TRUE(other.isConnected());
        ASSERT_TRUE(connection->isValid());
        // The first handler counts presses and the second counts releases.
        trigger.setHandlers({[this] { ++presses; }, [this] { ++releases; }});
        QObject::connect(connection.get(), &XcbConnection::xcbEvent, connection.get(),
                         [this](const xcb_generic_event_t *event) {
                             // A response type of 0 marks an X error on the shared connection.
                             if (event->response_type == 0)
                                 ++errors;
                         });
    }

    // Whether the other client could take the button with any modifiers; it gives it back at once.
    bool othersCanTake(quint8 button)
    {
        // A grab with any modifiers conflicts with any grab another client holds on the button,
        // whatever its modifiers.
        if (!other.grabButton(button, XCB_MOD_MASK_ANY))
            return false;
        other.ungrabButton(button, XCB_MOD_MASK_ANY);
        return true;
    }

    test::PrivateXServer server;
    test::OtherXClient other{server.display()};
    std::shared_ptr<XcbConnection> connection = XcbConnection::open(server.display());
    X11MouseTrigger trigger{connection};
    int presses = 0;
    int releases = 0;
    int errors = 0;
};

TEST_F(X11Mouse, TheChosenButtonDrivesTheTriggerAndNoOtherApplicationSeesIt)
{
    test::WatchedWindow window(server.display());
    ASSERT_TRUE(window.isShown());
    // The hot keys share the connection: each side gets only its own events.
    x11::X11HotKeyBackend keys(connection);
    int keyPresses = 0;
    keys.setEventHandler([&keyPresses](quint32, bool pressed) { keyPresses += pressed ? 1 : 0; });
    ASSERT_TRUE(keys.registerHotKey(1, 15, HotKey::optionMask));
    ASSERT_TRUE(trigger.start(backSetting));

    other.movePointer(100, 100);
    // Waiting for the first event proves events reach the window before the log is cleared.
    ASSERT_TRUE(test::runUntil([&] { return !window.seen().empty(); }));
    window.forget();

    other.pressButton(backButton);
    // Motion during the grabbed press belongs to the trigger's grab, so the window sees none of
    // it.
    other.movePointer(150, 120); // a drag while the trigger is held
    const quint8 optionKey = *x11::xKeyCodeForKeyCode(58);
    const quint8 rKey = *x11::xKeyCodeForKeyCode(15);
    other.tap({optionKey, rKey});
    other.releaseButton(backButton);
    other.pressButton(forwardButton);
    other.releaseButton(forwardButton);
    other.pressButton(leftButton);
    other.releaseButton(leftButton);

    // Back's press, release and drag never reach the window, and Option+R goes to the hot keys, so
    // only forward and left are expected.
    const std::vector<Seen> passed = {{XCB_BUTTON_PRESS, forwardButton},
                                      {XCB_BUTTON_RELEASE, forwardButton},
                                      {XCB_BUTTON_PRESS, leftButton},
                                      {XCB_BUTTON_RELEASE, leftButton}};
    // Waits for both the window's four events and the trigger's release, then drains so any extra
    // event would break the exact comparison.
    ASSERT_TRUE(test::runUntil([&] { return window.seen().size() >= passed.size() && releases == 1; }));
    test::drainEvents();
    EXPECT_EQ(window.seen(), passed);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(keyPresses, 1);
    EXPECT_EQ(errors, 0);
}

TEST_F(X11Mouse, SettingNumbersMapToButtonsByMeaning)
{
    struct Case {
        int setting;
        std::optional<quint8> xButton;
    };
    const Case cases[] = {
        {middleSetting, middleButton},
        {backSetting, backButton},
        {forwardSetting, forwardButton},
        {5, 10}, // further extra buttons follow forward, past the wheel's 4 to 7
        {250, 255},
        {251, std::nullopt},
        {0, std::nullopt}, // left and right never act as the trigger
        {1, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(x11::xButtonForButton(c.setting), c.xButton);
        // start succeeds exactly for settings that map to a button, and while started no other
        // client can take that button.
        EXPECT_EQ(trigger.start(c.setting), c.xButton.has_value());
        if (c.xButton) {
            EXPECT_FALSE(othersCanTake(*c.xButton));
        }
        trigger.stop();
        if (c.xButton) {
            EXPECT_TRUE(othersCanTake(*c.xButton));
        }
    }
    EXPECT_EQ(errors, 0);
}

TEST_F(X11Mouse, AButtonAnotherClientHoldsIsRefusedWithoutAnError)
{
    // Whatever modifiers the other client grabbed it with, the trigger's grab with any modifiers meets it.
    const quint16 theirModifiers[] = {XCB_MOD_MASK_ANY, 0, XCB_MOD_MASK_CONTROL};
    for (quint16 modifiers : theirModifiers) {
        SCOPED_TRACE(modifiers);
        ASSERT_TRUE(other.grabButton(backButton, modifiers));
        EXPECT_FALSE(trigger.start(backSetting));
        other.ungrabButton(backButton, modifiers);
        // Nothing of the refused grab was kept, and the button is free to try again.
        EXPECT_TRUE(othersCanTake(backButton));
        EXPECT_TRUE(trigger.start(backSetting));
        trigger.stop();
    }
    test::drainEvents();
    // The refusal must not surface as an X error or leave the connection broken.
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(connection->isValid());
}

TEST_F(X11Mouse, StartReplacesTheGrabAndStopGivesItBack)
{
    ASSERT_TRUE(trigger.start(backSetting));
    // Starting with another setting gives back button 8 and takes 9.
    ASSERT_TRUE(trigger.start(forwardSetting));
    EXPECT_TRUE(othersCanTake(backButton));
    EXPECT_FALSE(othersCanTake(forwardButton));

    // Taken again while held, the same button still reports the release of that press.
    other.pressButton(forwardButton);
    ASSERT_TRUE(test::runUntil([&] { return presses == 1; }));
    // Restarting on the held button must not lose the release of the press already counted.
    ASSERT_TRUE(trigger.start(forwardSetting));
    other.releaseButton(forwardButton);
    ASSERT_TRUE(test::runUntil([&] { return releases == 1; }));

    trigger.stop();
    // A second stop has nothing to give back and must do no harm.
    trigger.stop();
    EXPECT_TRUE(othersCanTake(forwardButton));
    other.pressButton(forwardButton);
    other.releaseButton(forwardButton);
    test::drainEvents();
    // presses stays 1 because after stop the forward click no longer reaches the trigger.
    EXPECT_EQ(presses, 1);
}

TEST(X11MouseWithoutServer, NothingIsTaken)
{
    X11MouseTrigger trigger(XcbConnection::open("no such display"));
    // With no server, start refuses and stop still runs.
    EXPECT_FALSE(trigger.start(backSetting));
    trigger.stop();
}

} // namespace
} // namespace quorvel
