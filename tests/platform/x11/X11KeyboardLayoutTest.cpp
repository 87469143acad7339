#include "core/hotkeys/HotKey.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"

#include "OtherXClient.h"
#include "PrivateXServer.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using x11::X11KeyboardLayout;
using x11::XcbConnection;

class X11Layout : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.failure().toStdString();
        ASSERT_TRUE(connection->isValid());
        QObject::connect(layout.get(), &X11KeyboardLayout::keymapChanged, layout.get(), [this] { ++reloads; });
        installKeyboardLayout(layout);
    }
    void TearDown() override { installKeyboardLayout(nullptr); }

    // Switches the server's layouts and waits until the layout has read the new keymap.
    bool switchTo(const QString &layouts)
    {
        const int before = reloads;
        return server.setLayouts(layouts) && test::runUntil([&] { return reloads > before; });
    }

    test::PrivateXServer server;
    test::OtherXClient other{server.display()};
    std::shared_ptr<XcbConnection> connection = XcbConnection::open(server.display());
    std::shared_ptr<X11KeyboardLayout> layout = std::make_shared<X11KeyboardLayout>(connection);
    int reloads = 0;
};

TEST_F(X11Layout, NamesAndThePasteKeyComeFromTheFirstLatinGroupWhicheverGroupIsActive)
{
    struct Case {
        const char *layouts;
        quint8 activeGroup;
        quint32 keyCode;
        const char *name;
        std::optional<quint16> pasteKey; // keyCodeForCharacter("v")
    };
    const Case cases[] = {
        {"us,ru", 1, 15, "R", 9},
        {"ru,us", 0, 15, "R", 9},
        {"ru", 0, 15, "#15", std::nullopt},
        // Letters are named by what the key types, keys are found by position.
        {"de,ru", 1, 16, "Z", 9},
        {"fr", 0, 12, "A", 9},
        {"us", 0, 43, ",", 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layouts);
        ASSERT_TRUE(switchTo(QString::fromLatin1(c.layouts)));
        other.lockGroup(c.activeGroup);
        ASSERT_EQ(other.lockedGroup(), c.activeGroup);
        EXPECT_EQ(HotKey::keyName(c.keyCode).toStdString(), c.name);
        EXPECT_EQ(keyCodeForCharacter(u"v"), c.pasteKey);
    }
}

TEST_F(X11Layout, TextFollowsTheModifiersAndKeysThatTypeNothingShowTheirCode)
{
    EXPECT_EQ(layoutText(15, 0), QStringLiteral("r"));
    EXPECT_EQ(layoutText(15, HotKey::shiftMask), QStringLiteral("R"));
    EXPECT_EQ(layoutText(9, HotKey::commandMask), QStringLiteral("v"));
    EXPECT_EQ(layoutText(18, HotKey::shiftMask), QStringLiteral("!"));
    EXPECT_EQ(layoutText(15, HotKey::controlMask), std::nullopt);

    EXPECT_EQ(HotKey({15, HotKey::controlMask | HotKey::optionMask | HotKey::shiftMask | HotKey::commandMask})
                  .displayString(),
              QStringLiteral("⌃⌥⇧⌘R"));
    EXPECT_EQ(HotKey::keyName(51), QStringLiteral("#51")); // Backspace types a control character
    EXPECT_EQ(HotKey::keyName(105), QStringLiteral("#105")); // F13
    EXPECT_EQ(HotKey::keyName(123), QStringLiteral("#123")); // left arrow
    EXPECT_EQ(HotKey::keyName(49), QStringLiteral("Пробел"));
}

TEST_F(X11Layout, KeyEventsAreReadByThePositionOfTheirKey)
{
    // X keycode 71 is F5, 27 is R.
    EXPECT_EQ(HotKey::fromKeyEvent(71, Qt::ControlModifier | Qt::ShiftModifier), (HotKey{96, 0x1200}));
    EXPECT_EQ(HotKey::fromKeyEvent(27, Qt::AltModifier | Qt::KeypadModifier), (HotKey{15, 0x800}));
    EXPECT_EQ(HotKey::fromKeyEvent(255, Qt::AltModifier), std::nullopt);
}

TEST(X11LayoutWithoutServer, LooksUpNothing)
{
    auto layout = std::make_shared<X11KeyboardLayout>(XcbConnection::open("no such display"));
    EXPECT_EQ(layout->layoutText(15, 0), std::nullopt);
}

} // namespace
} // namespace quorvel
