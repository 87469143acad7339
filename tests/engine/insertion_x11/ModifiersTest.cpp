/*
 * Checks that X11SyntheticInput::modifiersHeld reports a held Shift, Control, Alt or Super key but
 * ignores Caps Lock and Num Lock. Each case uses a second X client on the test desktop to latch
 * the locks and press one key, asks the input seam, then releases everything and expects the
 * answer to drop back to false. The Num Lock mask is read from the server's modifier mapping
 * rather than fixed, since X can put it on any modN bit.
 */
#include "OtherXClient.h"
#include "TestDesktop.h"

#include "platform/x11/X11ModifierMasks.h"
#include "platform/x11/X11SyntheticInput.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// X keycodes of the evdev keyboard.
constexpr quint8 shiftLeft = 50;
constexpr quint8 controlLeft = 37;
constexpr quint8 altLeft = 64;
constexpr quint8 superLeft = 133;

// pressed is the keycode held down during the check, or none; capsLock and numLock say which locks
// are latched; held is the answer modifiersHeld must give.
struct HeldCase {
    const char *name;
    std::optional<quint8> pressed;
    bool capsLock;
    bool numLock;
    bool held;
};

// Gives gtest the case's name to print, so a failure names the case instead of dumping the
// struct's bytes.
void PrintTo(const HeldCase &c, std::ostream *os)
{
    *os << c.name;
}

class ModifiersHeldTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(ModifiersHeldTest, CountsTheFourModifiersButNeverTheLocks)
{
    const HeldCase &c = GetParam();
    const QByteArray display = test::TestDesktop::current()->server().display();
    const auto connection = x11::XcbConnection::open(display);
    x11::X11SyntheticInput input(connection);
    test::OtherXClient keyboard(display);
    const auto masks = x11::X11ModifierMasks::read(connection->connection());
    ASSERT_TRUE(masks);

    // The locks go on before the key is pressed, so in control_with_caps_lock both locks are
    // latched while Control is down; that case sends XCB_MOD_MASK_LOCK | masks->numLock.
    keyboard.lockModifiers(quint16((c.capsLock ? XCB_MOD_MASK_LOCK : 0) | (c.numLock ? masks->numLock : 0)));
    if (c.pressed)
        keyboard.press(*c.pressed);
    EXPECT_EQ(input.modifiersHeld(), c.held);
    if (c.pressed)
        keyboard.release(*c.pressed);
    // Releasing the key and clearing the locks resets the shared desktop for the next case, and
    // the check after it proves the answer follows the state back down, not only up.
    keyboard.lockModifiers(0);
    EXPECT_FALSE(input.modifiersHeld());
}

// The name lambda turns each case's name into the test's suffix, for example
// Cases/ModifiersHeldTest.CountsTheFourModifiersButNeverTheLocks/shift.
INSTANTIATE_TEST_SUITE_P(Cases, ModifiersHeldTest,
                         ::testing::Values(HeldCase{"nothing", std::nullopt, false, false, false},
                                           HeldCase{"caps_lock_alone", std::nullopt, true, false, false},
                                           HeldCase{"num_lock_alone", std::nullopt, false, true, false},
                                           HeldCase{"shift", shiftLeft, false, false, true},
                                           HeldCase{"control_with_caps_lock", controlLeft, true, true, true},
                                           HeldCase{"alt", altLeft, false, false, true},
                                           HeldCase{"super", superLeft, false, false, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
