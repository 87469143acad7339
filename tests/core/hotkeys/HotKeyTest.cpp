/*
 * Checks how HotKey names, classifies, captures and serializes key combinations, and what its
 * defaults are. The fixture installs a fake keyboard layout through installKeyboardLayout. That
 * layout maps (code, modifiers) pairs to typed text and scan codes to key codes. displayString,
 * keyName, keyCodeForCharacter and fromKeyEvent consult whichever layout is installed at call
 * time, so the fixture installs before each test and clears after it. The JSON tests fix the
 * compact encoding and which documents decode.
 */
#include "core/hotkeys/HotKey.h"
#include "core/hotkeys/KeyboardLayoutLookup.h"

#include "FakeKeyboardLayout.h"
#include "HotKeyPrinting.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Short names for the four masks. The default tests below fix their values: option is 0x800 and
// control is 0x1000, since {15, 0x1800} displays as Ctrl+Alt+R.
constexpr quint32 control = HotKey::controlMask;
constexpr quint32 option = HotKey::optionMask;
constexpr quint32 shift = HotKey::shiftMask;
constexpr quint32 command = HotKey::commandMask;

// Installs a layout whose R key types "r" (and "r" with Command) and whose V key types "v" with
// Command, and removes it again after the test.
class HotKeyWithLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Code 105 maps to an empty text, so it types nothing and its name falls back to the code.
        layout->texts = {{{15, 0}, QStringLiteral("r")},
                         {{15, command}, QStringLiteral("r")},
                         {{9, command}, QStringLiteral("v")},
                         {{105, 0}, QString()}};
        // Scan codes 71 and 27 translate to key codes 96 and 15; fromKeyEvent depends on these two
        // entries.
        layout->scanCodes = {{71, 96}, {27, 15}};
        installKeyboardLayout(layout);
    }
    // The layout is process-wide, so without this a later test outside the fixture would still see
    // it.
    void TearDown() override { installKeyboardLayout(nullptr); }

    // Kept as a shared pointer so a test can edit texts after installation and have later lookups
    // see the edit.
    std::shared_ptr<test::FakeKeyboardLayout> layout = std::make_shared<test::FakeKeyboardLayout>();
};

TEST_F(HotKeyWithLayout, DisplayStringShowsLinuxModifierNamesInFixedOrderThenTheKeyName)
{
    struct Case {
        HotKey key;
        QString shown;
    };
    // The all-four case shows modifier names always come as Ctrl, Alt, Shift, Super, whatever bits
    // are set first.
    const Case cases[] = {
        {{49, command}, QStringLiteral("Super+Пробел")},
        {{96, shift}, QStringLiteral("Shift+F5")},
        {{15, command | shift | option | control}, QStringLiteral("Ctrl+Alt+Shift+Super+R")},
        {{15, 0}, QStringLiteral("R")},
        {{36, control}, QStringLiteral("Ctrl+Enter")},
        {{48, option}, QStringLiteral("Alt+Tab")},
        {{53, 0}, QStringLiteral("Esc")},
        {{111, control | shift}, QStringLiteral("Ctrl+Shift+F12")},
        {{122, 0}, QStringLiteral("F1")},
        // F13 and up are named by the layout; one that types nothing shows its code.
        {{105, option}, QStringLiteral("Alt+#105")},
        {{200, 0}, QStringLiteral("#200")},
        // A code beyond 16 bits is never handed to the layout.
        {{15 + 0x10000, 0}, QStringLiteral("#65551")},
        {HotKey::defaultDictation(false), QStringLiteral("Alt+R")},
        {HotKey::defaultDictation(true), QStringLiteral("Ctrl+Alt+R")},
        {HotKey::defaultPanel(false), QStringLiteral("Alt+Shift+R")},
        {HotKey::defaultPanel(true), QStringLiteral("Ctrl+Alt+Shift+R")},
    };
    // The layout does hold a text for this code, so getting "#65551" shows the oversized code is
    // rejected before any lookup.
    layout->texts[{15 + 0x10000, 0}] = QStringLiteral("x");
    for (const Case &c : cases)
        EXPECT_EQ(c.key.displayString(), c.shown) << c.key.keyCode << " " << c.key.modifiers;
}

// With no layout, layout-named keys like R fall back to '#' plus the code, fixed names such as key
// 49's still show, and no character is found.
TEST(HotKey, KeyNamesFallBackToTheCodeWithoutALayout)
{
    installKeyboardLayout(nullptr);
    EXPECT_EQ(HotKey::keyName(15), QStringLiteral("#15"));
    EXPECT_EQ(HotKey::keyName(49), QStringLiteral("Пробел"));
    EXPECT_EQ(keyCodeForCharacter(u"v"), std::nullopt);
}

// The development flag adds Control to each default, so 0x800 becomes 0x1800 and 0xA00
// (Option+Shift) becomes 0x1A00.
TEST(HotKey, DefaultsUseTheRKeyAndOptionWithControlAddedInDevelopmentBuilds)
{
    EXPECT_EQ(HotKey::defaultDictation(false), (HotKey{15, 0x800}));
    EXPECT_EQ(HotKey::defaultDictation(true), (HotKey{15, 0x1800}));
    EXPECT_EQ(HotKey::defaultPanel(false), (HotKey{15, 0xA00}));
    EXPECT_EQ(HotKey::defaultPanel(true), (HotKey{15, 0x1A00}));
}

// The first list holds the twenty function-key codes; the second holds other keys that must not
// count.
TEST(HotKey, FunctionKeysAreExactlyF1ToF20)
{
    for (quint32 code : {122u, 120u, 99u,  118u, 96u,  97u,  98u, 100u, 101u, 109u,
                         103u, 111u, 105u, 107u, 113u, 106u, 64u, 79u,  80u,  90u})
        EXPECT_TRUE(HotKey::isFunctionKey(code)) << code;
    for (quint32 code : {0u, 15u, 49u, 53u, 65u, 110u, 121u, 123u})
        EXPECT_FALSE(HotKey::isFunctionKey(code)) << code;
}

// Characters are matched against the text each key types with Command held.
TEST_F(HotKeyWithLayout, KeyCodeForCharacterFindsTheFirstKeyTypingItWithCommand)
{
    EXPECT_EQ(keyCodeForCharacter(u"v"), std::optional<quint16>(9));
    EXPECT_EQ(keyCodeForCharacter(u"r"), std::optional<quint16>(15));
    EXPECT_EQ(keyCodeForCharacter(u"q"), std::nullopt);

    // The layout's text is compared in lower case, and the lowest code wins.
    layout->texts[{3, command}] = QStringLiteral("V");
    EXPECT_EQ(keyCodeForCharacter(u"v"), std::optional<quint16>(3));

    // Only codes below 128 are tried.
    layout->texts = {{{130, command}, QStringLiteral("v")}};
    EXPECT_EQ(keyCodeForCharacter(u"v"), std::nullopt);
}

// Control+Shift gives 0x1000 | 0x200 = 0x1200; keypad and group-switch flags are dropped, and a
// scan code the layout cannot translate yields no key.
TEST_F(HotKeyWithLayout, FromKeyEventTranslatesTheScanCodeAndKeepsOnlyTheFourModifiers)
{
    EXPECT_EQ(HotKey::fromKeyEvent(71, Qt::ControlModifier | Qt::ShiftModifier), (HotKey{96, 0x1200}));
    EXPECT_EQ(HotKey::fromKeyEvent(27, Qt::MetaModifier | Qt::AltModifier | Qt::KeypadModifier),
              (HotKey{15, command | option}));
    EXPECT_EQ(HotKey::fromKeyEvent(27, Qt::GroupSwitchModifier), (HotKey{15, 0}));
    EXPECT_EQ(HotKey::fromKeyEvent(255, Qt::ControlModifier), std::nullopt);
}

// Both members are written as plain unsigned numbers, so the largest 32-bit values must round-trip
// unchanged.
TEST(HotKeyJson, WritesBothMembersCompactly)
{
    EXPECT_EQ(HotKey({15, 2048}).toJsonData(), QByteArray(R"({"keyCode":15,"modifiers":2048})"));
    const HotKey largest{4294967295u, 4294967295u};
    EXPECT_EQ(HotKey::fromJsonData(largest.toJsonData()), largest);
}

// Member order and extra members don't matter. Each value must be a whole JSON number from 0 to
// 4294967295, so one more, or a negative, fractional, text, null or boolean value fails. A missing
// member, a non-object, broken JSON or empty input also fails.
TEST(HotKeyJson, DecodingNeedsBothMembersAsIntegersThatFitIn32Bits)
{
    struct Case {
        const char *json;
        std::optional<HotKey> decoded;
    };
    const Case cases[] = {
        {R"({"keyCode":15,"modifiers":2048})", HotKey{15, 2048}},
        {R"({"modifiers":2048,"keyCode":15})", HotKey{15, 2048}},
        {R"({"keyCode":15,"modifiers":2048,"label":"x","extra":[1]})", HotKey{15, 2048}},
        {R"({"keyCode":0,"modifiers":0})", HotKey{0, 0}},
        {R"({"keyCode":4294967295,"modifiers":0})", HotKey{4294967295u, 0}},
        {R"({"keyCode":4294967296,"modifiers":0})", std::nullopt},
        {R"({"keyCode":-1,"modifiers":0})", std::nullopt},
        {R"({"keyCode":15.5,"modifiers":0})", std::nullopt},
        {R"({"keyCode":"15","modifiers":0})", std::nullopt},
        {R"({"keyCode":null,"modifiers":0})", std::nullopt},
        {R"({"keyCode":true,"modifiers":0})", std::nullopt},
        {R"({"keyCode":15})", std::nullopt},
        {R"({"modifiers":2048})", std::nullopt},
        {R"([15,2048])", std::nullopt},
        {R"(15)", std::nullopt},
        {R"({"keyCode":15,"modifiers":2048)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HotKey::fromJsonData(c.json), c.decoded) << c.json;
}

} // namespace
} // namespace quorvel
