#include "platform/x11/X11SyntheticInput.h"

#include "platform/CarbonModifiers.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/X11ModifierMasks.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace quorvel::x11 {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

constexpr xcb_keysym_t level3ShiftSym = 0xfe03; // ISO_Level3_Shift, AltGr
constexpr xcb_keysym_t modeSwitchSym = 0xff7e;  // Mode_switch, AltGr in older maps

// The model's codes of the left Shift and Control keys.
constexpr quint32 shiftKeyCode = 56;
constexpr quint32 controlKeyCode = 59;

// The Mod1 to Mod5 bit that AltGr sits on; 0 when the mapping gives it none.
quint16 altGrMask(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto modifierCookie = xcb_get_modifier_mapping(connection);
    const auto keyboardCookie = xcb_get_keyboard_mapping(connection, first, quint8(count));
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, modifierCookie, nullptr), &std::free);
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(connection, keyboardCookie, nullptr), &std::free);
    if (!modifiers || !keyboard)
        return 0;
    const xcb_keycode_t *keys = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    const int symsLength = xcb_get_keyboard_mapping_keysyms_length(keyboard.get());
    const int perKey = keyboard->keysyms_per_keycode;
    for (int modifier = 3; modifier < 8; ++modifier) {
        for (int k = 0; k < modifiers->keycodes_per_modifier; ++k) {
            const xcb_keycode_t key = keys[modifier * modifiers->keycodes_per_modifier + k];
            for (int level = 0; key >= first && level < perKey; ++level) {
                const int at = (key - first) * perKey + level;
                if (at < symsLength && (syms[at] == level3ShiftSym || syms[at] == modeSwitchSym))
                    return quint16(1u << modifier);
            }
        }
    }
    return 0;
}

} // namespace

X11SyntheticInput::X11SyntheticInput(std::shared_ptr<XcbConnection> connection) : m_connection(std::move(connection)) {}

bool X11SyntheticInput::isAvailable() const
{
    if (!m_connection || !m_connection->isValid())
        return false;
    const xcb_query_extension_reply_t *test = xcb_get_extension_data(m_connection->connection(), &xcb_test_id);
    return test && test->present;
}

quint16 X11SyntheticInput::heldMask() const
{
    xcb_connection_t *connection = m_connection->connection();
    const std::optional<X11ModifierMasks> masks = X11ModifierMasks::read(connection);
    if (!masks)
        return XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL;
    // A lock that shares a bit with a modifier (a rare mapping) never makes it count.
    return quint16((masks->chordMask() | altGrMask(connection)) & ~(masks->lock | masks->numLock));
}

bool X11SyntheticInput::modifiersHeld() const
{
    if (!m_connection || !m_connection->isValid())
        return false;
    xcb_connection_t *connection = m_connection->connection();
    const auto cookie = xcb_query_pointer(connection, m_connection->root());
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection, cookie, nullptr), &std::free);
    m_connection->scheduleRead();
    return pointer && (pointer->mask & heldMask()) != 0;
}

bool X11SyntheticInput::tapKey(quint32 keyCode, quint32 carbonModifiers)
{
    if (!isAvailable())
        return false;
    const std::optional<quint8> key = xKeyCodeForKeyCode(keyCode);
    if (!key)
        return false;
    std::vector<quint8> modifiers;
    if (carbonModifiers & (carbon::controlMask | carbon::commandMask))
        modifiers.push_back(*xKeyCodeForKeyCode(controlKeyCode));
    if (carbonModifiers & carbon::shiftMask)
        modifiers.push_back(*xKeyCodeForKeyCode(shiftKeyCode));

    xcb_connection_t *connection = m_connection->connection();
    const auto send = [&](quint8 type, quint8 code) {
        xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    for (quint8 modifier : modifiers)
        send(XCB_KEY_PRESS, modifier);
    send(XCB_KEY_PRESS, *key);
    send(XCB_KEY_RELEASE, *key);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        send(XCB_KEY_RELEASE, *it);
    xcb_flush(connection);
    return true;
}

} // namespace quorvel::x11
