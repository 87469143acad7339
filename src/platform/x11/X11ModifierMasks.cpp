/*
 * Finds which of Mod1 to Mod5 the server's core modifier mapping gives Alt, Super, Num Lock and
 * AltGr, by checking the keysyms of every key listed in each modifier row, and turns Carbon
 * modifier masks into X masks with the result. read sends both requests before waiting for either
 * reply; fromCarbon uses only the stored masks.
 */
#include "platform/x11/X11ModifierMasks.h"

#include "platform/CarbonModifiers.h"

#include <cstdlib>
#include <memory>

namespace quorvel::x11 {

namespace {

constexpr xcb_keysym_t numLockSym = 0xff7f;
constexpr xcb_keysym_t altLeftSym = 0xffe9;
constexpr xcb_keysym_t altRightSym = 0xffea;
constexpr xcb_keysym_t superLeftSym = 0xffeb;
constexpr xcb_keysym_t superRightSym = 0xffec;
constexpr xcb_keysym_t level3ShiftSym = 0xfe03;
constexpr xcb_keysym_t modeSwitchSym = 0xff7e;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

std::optional<X11ModifierMasks> X11ModifierMasks::read(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_keycode_t first = setup->min_keycode;
    // With the usual keycodes 8 to 255 this is 248, which fits the quint8 count of the request.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto modifierCookie = xcb_get_modifier_mapping(connection);
    const auto keyboardCookie = xcb_get_keyboard_mapping(connection, first, quint8(count));
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection, modifierCookie, nullptr), &std::free);
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(connection, keyboardCookie, nullptr), &std::free);
    if (!modifiers || !keyboard)
        return std::nullopt;

    const xcb_keycode_t *modifierKeys = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    const int symsLength = xcb_get_keyboard_mapping_keysyms_length(keyboard.get());
    const int perKey = keyboard->keysyms_per_keycode;

    X11ModifierMasks masks;
    masks.shift = XCB_MOD_MASK_SHIFT;
    // Only Mod1 to Mod5 can carry Alt, Super and Num Lock.
    for (int modifier = 3; modifier < 8; ++modifier) {
        const auto bit = quint16(1u << modifier);
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t key = modifierKeys[modifier * perModifier + k];
            // Unused slots in a row hold keycode 0, which is below first and so skipped.
            if (key < first || key - first >= count)
                continue;
            for (int level = 0; level < perKey; ++level) {
                const int at = (key - first) * perKey + level;
                // Guards against a reply shorter than count * perKey keysyms.
                if (at >= symsLength)
                    break;
                const xcb_keysym_t sym = syms[at];
                // The first row found for a modifier keeps it: Alt on both Mod1 and Mod4 gives
                // Mod1.
                if ((sym == altLeftSym || sym == altRightSym) && masks.alt == 0)
                    masks.alt = bit;
                else if ((sym == superLeftSym || sym == superRightSym) && masks.super == 0)
                    masks.super = bit;
                else if (sym == numLockSym && masks.numLock == 0)
                    masks.numLock = bit;
                else if ((sym == level3ShiftSym || sym == modeSwitchSym) && masks.altGr == 0)
                    masks.altGr = bit;
            }
        }
    }
    return masks;
}

std::optional<quint16> X11ModifierMasks::fromCarbon(quint32 carbonModifiers) const
{
    // Any bit outside the four modifiers makes the whole mask unusable.
    if (carbonModifiers & ~carbon::allModifiers)
        return std::nullopt;
    quint16 mask = 0;
    const struct {
        quint32 carbon;
        quint16 x;
    } pairs[] = {{carbon::commandMask, super},
                 {carbon::shiftMask, shift},
                 {carbon::optionMask, alt},
                 {carbon::controlMask, control}};
    for (const auto &pair : pairs) {
        if (!(carbonModifiers & pair.carbon))
            continue;
        // Example: Command while no key in the mapping carries Super gives none, not a mask that
        // silently drops Command.
        if (pair.x == 0)
            return std::nullopt;
        mask |= pair.x;
    }
    return mask;
}

} // namespace quorvel::x11
