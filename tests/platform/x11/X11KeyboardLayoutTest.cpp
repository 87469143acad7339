#include "platform/x11/X11KeyboardLayout.h"
#include "core/hotkeys/HotKey.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"
#include "platform/x11/XcbConnection.h"

#include "OtherXClient.h"
#include "PrivateXServer.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

    // Switches the server's layouts and waits until the layout has read the new keymap; the same
    // layouts again change nothing.
    bool switchTo(const QString &layouts, const QString &variants)
    {
        if (layouts == current.first && variants == current.second)
            return true;
        const int before = reloads;
        if (!server.setLayouts(layouts, variants) || !test::runUntil([&] { return reloads > before; }))
            return false;
        current = {layouts, variants};
        return true;
    }
    // Makes the group active the way the user's group switch does, and waits until the layout saw it.
    bool activate(quint8 group)
    {
        other.lockGroup(group);
        return other.lockedGroup() == group && test::runUntil([&] { return layout->activeGroup() == group; });
    }

    test::PrivateXServer server;
    test::OtherXClient other{server.display()};
    std::shared_ptr<XcbConnection> connection = XcbConnection::open(server.display());
    std::shared_ptr<X11KeyboardLayout> layout = std::make_shared<X11KeyboardLayout>(connection);
    int reloads = 0;
    std::pair<QString, QString> current;
};

// Virtual key codes by the US position of the key.
constexpr quint32 yPosition = 16;
constexpr quint32 zPosition = 6;
constexpr quint32 vPosition = 9;
constexpr quint32 periodPosition = 47;
constexpr quint32 rPosition = 15;

TEST_F(X11Layout, NamesAndThePasteKeyFollowTheActiveLatinGroupElseTheOneUsedLast)
{
    struct Case {
        const char *layouts;
        const char *variants;
        std::vector<quint8> groups; // activated in this order; the last one stays active
        quint32 keyCode;
        const char *name;
        std::optional<quint16> pasteKey; // keyCodeForCharacter("v")
    };
    const Case cases[] = {
        // A Latin group in use gives its own names: German swaps Y and Z.
        {"us,de", "", {1}, yPosition, "Z", vPosition},
        {"us,de", "", {1}, zPosition, "Y", vPosition},
        {"us,de", "", {1, 0}, yPosition, "Y", vPosition},
        // Dvorak types v on the US period key, and k where US has v.
        {"us,us", ",dvorak", {1}, periodPosition, "V", periodPosition},
        {"us,us", ",dvorak", {1}, vPosition, "K", periodPosition},
        {"us,us", ",dvorak", {1, 0}, vPosition, "V", vPosition},
        // A group without Latin letters falls back to the Latin group used last...
        {"de,us,ru", "", {1, 2}, yPosition, "Y", vPosition},
        {"de,us,ru", "", {0, 2}, yPosition, "Z", vPosition},
        {"us(dvorak),ru", "", {0, 1}, vPosition, "K", periodPosition},
        // ... else to the first Latin group, else to nothing.
        {"ru,us", "", {0}, rPosition, "R", vPosition},
        {"ru,de", "", {0}, yPosition, "Z", vPosition},
        {"ru", "", {0}, rPosition, "#15", std::nullopt},
        // Letters are named by what the key types, keys are found by position.
        {"fr", "", {0}, 12, "A", vPosition},
        {"us", "", {0}, 43, ",", vPosition},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layouts) + " " + c.variants + " groups " + std::to_string(c.groups.size()) +
                     " key " + std::to_string(c.keyCode));
        ASSERT_TRUE(switchTo(QString::fromLatin1(c.layouts), QString::fromLatin1(c.variants)));
        for (quint8 group : c.groups)
            ASSERT_TRUE(activate(group)) << int(group);
        EXPECT_EQ(HotKey::keyName(c.keyCode).toStdString(), c.name);
        EXPECT_EQ(keyCodeForCharacter(u"v"), c.pasteKey);
    }
}

TEST_F(X11Layout, DeadKeysAreNamedByTheAccentTheyShow)
{
    struct Case {
        const char *layouts;
        const char *variants;
        quint32 keyCode;
        const char *name;
    };
    const Case cases[] = {
        {"de", "", 50, "^"},                              // the key left of 1
        {"de", "", 24, "´"},                              // the key left of Backspace
        {"fr", "", 33, "^"},                              // the key right of P
        {"us", "intl", 50, "`"}, {"us", "intl", 39, "´"}, // the quote key
        {"us", "", 50, "`"},                              // a plain key that types the same character
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layouts) + " " + c.variants + " key " + std::to_string(c.keyCode));
        ASSERT_TRUE(switchTo(QString::fromLatin1(c.layouts), QString::fromLatin1(c.variants)));
        EXPECT_EQ(HotKey::keyName(c.keyCode).toStdString(), c.name);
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
              QStringLiteral("Ctrl+Alt+Shift+Super+R"));
    EXPECT_EQ(HotKey::keyName(51), QStringLiteral("#51"));   // Backspace types a control character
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
