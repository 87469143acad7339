/*
 * Drives X11HotKeyBackend through HotKeyCenter on a private server, with OtherXClient typing keys,
 * locking modifiers and taking grabs as a second application. Each registration counts its presses
 * and releases in a map keyed by key code and modifiers. Tests wait on the release count, which
 * grows with every round, before checking exact totals. The cases cover lock states, extra
 * modifiers, auto-repeat, overlapping combinations, grabs held by the other client, duplicate
 * registration, pause and resume, unregistering, keys with no X counterpart and a missing server.
 */
#include "platform/x11/X11HotKeyBackend.h"
#include "core/hotkeys/HotKeyCenter.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/X11ModifierMasks.h"
#include "platform/x11/XcbConnection.h"

#include "OtherXClient.h"
#include "PrivateXServer.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel {
namespace {

using x11::X11HotKeyBackend;
using x11::X11ModifierMasks;
using x11::XcbConnection;

constexpr quint32 command = HotKey::commandMask;
constexpr quint32 shift = HotKey::shiftMask;
constexpr quint32 option = HotKey::optionMask;
constexpr quint32 control = HotKey::controlMask;

// The X keycode of the key at the position of a virtual key code.
quint8 xKey(quint32 keyCode)
{
    return *x11::xKeyCodeForKeyCode(keyCode);
}

const quint8 optionKey = xKey(58);
const quint8 shiftKey = xKey(56);
const quint8 controlKey = xKey(59);
const quint8 commandKey = xKey(55);
const quint8 rKey = xKey(15);

struct Counts {
    int presses = 0;
    int releases = 0;
};

class X11HotKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        ASSERT_TRUE(other.isConnected());
        ASSERT_TRUE(connection->isValid());
        const auto read = X11ModifierMasks::read(connection->connection());
        // The grabs below need the Alt, Super and Num Lock bits, so a server lacking any of them
        // fails setup.
        ASSERT_TRUE(read && read->alt && read->super && read->numLock);
        masks = *read;
    }

    std::optional<quint32> registerCounting(const HotKey &key)
    {
        // The release handler comes before the press handler. Both count under key code times
        // 0x10000 plus modifiers, so R at 15 with modifiers m lands at 0xF0000 + m.
        const auto id = center.registerHotKey(
            key, [this, key] { ++counts[key.keyCode * 0x10000 + key.modifiers].releases; },
            [this, key] { ++counts[key.keyCode * 0x10000 + key.modifiers].presses; });
        return id;
    }
    // operator[] makes a zeroed entry for a combination that has not fired yet.
    Counts &countsOf(const HotKey &key) { return counts[key.keyCode * 0x10000 + key.modifiers]; }
    bool waitForReleases(const HotKey &key, int releases)
    {
        // The counts are totals, so callers pass the number of releases expected so far, not in
        // this step.
        return test::runUntil([&] { return countsOf(key).releases >= releases; });
    }

    test::PrivateXServer server;
    test::OtherXClient other{server.display()};
    std::shared_ptr<XcbConnection> connection = XcbConnection::open(server.display());
    std::shared_ptr<X11HotKeyBackend> backend = std::make_shared<X11HotKeyBackend>(connection);
    HotKeyCenter center{backend};
    X11ModifierMasks masks;
    std::map<quint32, Counts> counts;
};

TEST_F(X11HotKeys, AGrabFiresOnePressAndOneReleaseWhateverLocksAreOn)
{
    struct Combination {
        HotKey key;
        std::vector<quint8> held;
    };
    const Combination combinations[] = {
        {{15, option}, {optionKey}},
        {{96, control | shift}, {controlKey, shiftKey}},
        {{49, command}, {commandKey}},
        {{15, control | option | shift | command}, {controlKey, optionKey, shiftKey, commandKey}},
    };
    for (const Combination &c : combinations)
        ASSERT_TRUE(registerCounting(c.key)) << c.key.displayString().toStdString();

    // No locks, the Lock modifier, Num Lock, and both together. The grab must fire in every state,
    // so the backend has to grab each lock variant of a combination.
    const quint16 lockStates[] = {0, masks.lock, masks.numLock, quint16(masks.lock | masks.numLock)};
    int round = 0;
    for (quint16 locks : lockStates) {
        other.lockModifiers(locks);
        ASSERT_EQ(other.lockedModifiers(), locks);
        // After round r every combination must have exactly r presses and r releases.
        ++round;
        for (const Combination &c : combinations) {
            for (quint8 key : c.held)
                other.press(key);
            other.tap({xKey(c.key.keyCode)});
            for (quint8 key : c.held)
                other.release(key);
            ASSERT_TRUE(waitForReleases(c.key, round)) << c.key.displayString().toStdString() << " locks " << locks;
        }
    }
    // Draining first lets a late duplicate press or release show up in the exact totals.
    test::drainEvents();
    for (const Combination &c : combinations) {
        EXPECT_EQ(countsOf(c.key).presses, round) << c.key.displayString().toStdString();
        EXPECT_EQ(countsOf(c.key).releases, round) << c.key.displayString().toStdString();
    }
}

TEST_F(X11HotKeys, ExtraModifiersMakeADifferentCombination)
{
    const HotKey optionR{15, option};
    ASSERT_TRUE(registerCounting(optionR));
    // Only the last tap has Option alone with R. Shift or Control in addition, or no modifier,
    // must not fire. Its release is the one waited for, and the earlier taps' events arrive before
    // it.
    other.tap({optionKey, shiftKey, rKey});
    other.tap({controlKey, optionKey, rKey});
    other.tap({rKey});
    other.tap({optionKey, rKey});
    ASSERT_TRUE(waitForReleases(optionR, 1));
    EXPECT_EQ(countsOf(optionR).presses, 1);
}

TEST_F(X11HotKeys, AHeldKeyGivesOnePressAndOneRelease)
{
    const HotKey optionR{15, option};
    ASSERT_TRUE(registerCounting(optionR));
    ASSERT_TRUE(other.setAutoRepeat(1, 1));
    int serverPresses = 0;
    // Counts raw key presses of R on the shared connection, so the server's repeats are seen apart
    // from what the backend reports.
    QObject::connect(connection.get(), &XcbConnection::xcbEvent, connection.get(),
                     [&serverPresses](const xcb_generic_event_t *event) {
                         const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
                         if ((event->response_type & 0x7f) == XCB_KEY_PRESS && key->detail == rKey)
                             ++serverPresses;
                     });

    // Held until the server has repeated the key a few times.
    other.press(optionKey);
    other.press(rKey);
    // Four raw presses means at least three repeats, which must still give the handlers a single
    // press.
    ASSERT_TRUE(test::runUntil([&] { return serverPresses >= 4; }));
    other.release(rKey);
    other.release(optionKey);
    ASSERT_TRUE(waitForReleases(optionR, 1));
    test::drainEvents();
    EXPECT_EQ(countsOf(optionR).presses, 1);
    EXPECT_EQ(countsOf(optionR).releases, 1);

    // The release belongs to the press even when the modifier goes up first.
    ASSERT_TRUE(other.setAutoRepeat(600, 30));
    other.press(optionKey);
    other.press(rKey);
    // Option goes up before R, so R's release arrives without the Option bit and must still close
    // the earlier press.
    other.release(optionKey);
    other.release(rKey);
    ASSERT_TRUE(waitForReleases(optionR, 2));
    EXPECT_EQ(countsOf(optionR).presses, 2);
}

TEST_F(X11HotKeys, TwoCombinationsHeldTogetherEachGiveOnePressAndOneReleaseInEveryOrder)
{
    // While one grab is active the server sends this client the whole keyboard, and that grab ends
    // with its own key's release: a key pressed meanwhile is let go outside any grab.
    const HotKey optionR{15, option};
    const HotKey optionOne{18, option};
    ASSERT_TRUE(registerCounting(optionR));
    ASSERT_TRUE(registerCounting(optionOne));
    const quint8 oneKey = xKey(18);
    struct Order {
        const char *name;
        quint8 firstDown;
        quint8 secondDown;
        quint8 firstUp;
        quint8 secondUp;
    };
    const Order orders[] = {
        {"R held, 1 tapped inside", rKey, oneKey, oneKey, rKey},
        {"R held, 1 let go last", rKey, oneKey, rKey, oneKey},
        {"1 held, R tapped inside", oneKey, rKey, rKey, oneKey},
        {"1 held, R let go last", oneKey, rKey, oneKey, rKey},
    };
    int round = 0;
    for (const Order &order : orders) {
        SCOPED_TRACE(order.name);
        // Twice each: a release lost in the first round swallows the second round's press.
        for (int twice = 0; twice < 2; ++twice) {
            // round counts every press sequence over all orders, eight in the end.
            ++round;
            other.press(optionKey);
            other.press(order.firstDown);
            other.press(order.secondDown);
            other.release(order.firstUp);
            other.release(order.secondUp);
            other.release(optionKey);
            // Both combinations must reach the total, even the one whose key was let go outside
            // its grab.
            ASSERT_TRUE(waitForReleases(optionR, round) && waitForReleases(optionOne, round))
                << "releases " << countsOf(optionR).releases << "/" << countsOf(optionOne).releases;
            EXPECT_EQ(countsOf(optionR).presses, round);
            EXPECT_EQ(countsOf(optionOne).presses, round);
        }
    }
    test::drainEvents();
    EXPECT_EQ(countsOf(optionR).releases, round);
    EXPECT_EQ(countsOf(optionOne).releases, round);
}

TEST_F(X11HotKeys, ACombinationAnotherClientHoldsIsRefusedAndNothingOfItIsKept)
{
    const HotKey optionR{15, option};
    // The other client holds only the Num Lock variant: the variants granted before it must be given
    // back, or the other client could not take the plain one afterwards.
    ASSERT_TRUE(other.grab(rKey, masks.alt | masks.numLock));
    // A single variant held by the other client is enough to refuse the whole combination.
    EXPECT_EQ(registerCounting(optionR), std::nullopt);
    other.ungrab(rKey, masks.alt | masks.numLock);
    // These grabs succeeding shows the variants taken before the refusal were given back.
    EXPECT_TRUE(other.grab(rKey, masks.alt));
    EXPECT_TRUE(other.grab(rKey, masks.alt | masks.lock));
    EXPECT_EQ(registerCounting(optionR), std::nullopt);

    other.ungrab(rKey, masks.alt);
    other.ungrab(rKey, masks.alt | masks.lock);
    EXPECT_TRUE(registerCounting(optionR));
}

TEST_F(X11HotKeys, ThisProcessCannotHoldOneCombinationTwice)
{
    EXPECT_TRUE(registerCounting({15, option}));
    // The same key and modifiers again are refused; adding Shift makes a combination of its own.
    EXPECT_EQ(registerCounting({15, option}), std::nullopt);
    EXPECT_TRUE(registerCounting({15, option | shift}));
}

TEST_F(X11HotKeys, PausingGivesEveryCombinationBackUntilResume)
{
    const HotKey optionR{15, option};
    ASSERT_TRUE(registerCounting(optionR));
    // While registered, the other client cannot take Alt with R.
    EXPECT_FALSE(other.grab(rKey, masks.alt));

    center.pause();
    EXPECT_TRUE(other.grab(rKey, masks.alt));
    // Taken by the other client meanwhile: resume skips the key but keeps it.
    center.resume();
    other.ungrab(rKey, masks.alt);
    center.pause();
    // Pausing and resuming again, with the key now free, takes it back, as the fired tap and the
    // refused grab below show.
    center.resume();

    other.tap({optionKey, rKey});
    EXPECT_TRUE(waitForReleases(optionR, 1));
    EXPECT_FALSE(other.grab(rKey, masks.alt));
}

TEST_F(X11HotKeys, UnregisteringGivesEveryLockVariantBack)
{
    const auto id = registerCounting({15, option});
    ASSERT_TRUE(id);
    center.unregisterHotKey(id);
    // Each of the four lock variants must be free afterwards.
    for (quint16 locks : {quint16(0), masks.lock, masks.numLock, quint16(masks.lock | masks.numLock)})
        EXPECT_TRUE(other.grab(rKey, masks.alt | locks)) << locks;
}

TEST_F(X11HotKeys, AHandlerMayUnregisterItsOwnKeyWhilePressed)
{
    const HotKey optionR{15, option};
    const HotKey optionShiftR{15, option | shift};
    ASSERT_TRUE(registerCounting(optionShiftR));
    std::optional<quint32> self;
    int presses = 0;
    // self is captured by reference so the press handler can unregister its own id; the release
    // handler fails the test if it still runs.
    self = center.registerHotKey(
        optionR, [] { ADD_FAILURE() << "released after unregistering"; },
        [this, &self, &presses] {
            ++presses;
            center.unregisterHotKey(self);
        });
    ASSERT_TRUE(self);
    other.tap({optionKey, rKey});
    // This second tap's release is the one waited for. Its events come after the first tap's, so
    // the first press has been handled by then.
    other.tap({optionKey, shiftKey, rKey});
    ASSERT_TRUE(waitForReleases(optionShiftR, 1));
    EXPECT_EQ(presses, 1);
}

TEST_F(X11HotKeys, KeysWithoutAnXCounterpartAreRefused)
{
    const HotKey refused[] = {
        {52, option},                                 // a code the model leaves unused
        {63, option},                                 // Function, which X cannot grab
        {200, option},                                // beyond the virtual key codes
        {15 + 0x10000, option}, {15, option | 0x400}, // a modifier bit the application never sets
    };
    for (const HotKey &key : refused)
        EXPECT_EQ(registerCounting(key), std::nullopt) << key.keyCode << "/" << key.modifiers;
}

TEST(X11HotKeysWithoutServer, EveryRegistrationIsRefused)
{
    const QByteArray display = qgetenv("DISPLAY");
    // DISPLAY is unset only while opening, so XcbConnection::open() finds no display to use, and
    // then it is put back.
    qunsetenv("DISPLAY");
    const auto withoutDisplay = XcbConnection::open();
    qputenv("DISPLAY", display);
    const auto unreachable = XcbConnection::open("no such display");

    for (const auto &connection : {withoutDisplay, unreachable}) {
        EXPECT_FALSE(connection->isValid());
        HotKeyCenter center(std::make_shared<X11HotKeyBackend>(connection));
        EXPECT_EQ(center.registerHotKey({15, option}, {}, [] {}), std::nullopt);
    }
}

} // namespace
} // namespace quorvel
