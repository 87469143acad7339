/*
 * Turns the server's XKB keymap into key text for the application's virtual key codes. The
 * constructor asks for keymap and group-state XKB events on the shared connection and loads the
 * keymap; reload compiles it with xkbcommon, marks which groups type Latin letters and reads the
 * current group, and handleEvent keeps both up to date. layoutText builds a fresh xkb_state for
 * each query and reads the key's text in the group nameGroup picks. The context and keymap are
 * owned here and released in the destructor.
 */
#include "platform/x11/X11KeyboardLayout.h"

#include "platform/CarbonModifiers.h"
#include "platform/x11/X11DeadKeys.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/XkbInclude.h"

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace quorvel::x11 {

namespace {

// The virtual key codes of the 26 letter keys.
constexpr std::array<quint32, 26> letterKeyCodes = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13,
                                                    14, 15, 16, 17, 31, 32, 34, 35, 37, 38, 40, 45, 46};

// Only the first level of the key in that group counts; a key with no symbol or several symbols
// there is not Latin.
bool typesLatinLetter(xkb_keymap *keymap, xkb_keycode_t key, xkb_layout_index_t group)
{
    const xkb_keysym_t *syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, key, group, 0, &syms) != 1)
        return false;
    return (syms[0] >= XKB_KEY_a && syms[0] <= XKB_KEY_z) || (syms[0] >= XKB_KEY_A && syms[0] <= XKB_KEY_Z);
}

// Whether most letter keys of the group type Latin letters. Most, not all: French or German layouts
// put punctuation on a letter position or two.
bool isLatinGroup(xkb_keymap *keymap, xkb_layout_index_t group)
{
    // Letter keys with no X keycode count against the group.
    size_t latin = 0;
    for (quint32 code : letterKeyCodes) {
        const std::optional<quint8> key = xKeyCodeForKeyCode(code);
        if (key && typesLatinLetter(keymap, *key, group))
            ++latin;
    }
    // With 26 letters at least 14 must be Latin: 13 * 2 = 26 is not greater than 26.
    return latin * 2 > letterKeyCodes.size();
}

// Modifiers are looked up by name, so the bits follow whatever indices this keymap gave them; one
// the keymap lacks is left out of the mask instead of failing the lookup.
xkb_mod_mask_t modifierMask(xkb_keymap *keymap, quint32 carbonModifiers)
{
    const struct {
        quint32 carbon;
        const char *name;
    } pairs[] = {{carbon::commandMask, XKB_MOD_NAME_LOGO},
                 {carbon::shiftMask, XKB_MOD_NAME_SHIFT},
                 {carbon::optionMask, XKB_MOD_NAME_ALT},
                 {carbon::controlMask, XKB_MOD_NAME_CTRL}};
    xkb_mod_mask_t mask = 0;
    for (const auto &pair : pairs) {
        if (!(carbonModifiers & pair.carbon))
            continue;
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap, pair.name);
        if (index != XKB_MOD_INVALID)
            mask |= xkb_mod_mask_t(1) << index;
    }
    return mask;
}

} // namespace

X11KeyboardLayout::X11KeyboardLayout(std::shared_ptr<XcbConnection> connection) : m_connection(std::move(connection))
{
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Without a context or a valid connection nothing is selected or loaded, m_keymap stays null
    // and layoutText returns none.
    if (!m_context || !m_connection->isValid())
        return;
    xcb_connection_t *c = m_connection->connection();
    const auto keymapEvents = uint16_t(XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY);
    const auto events = uint16_t(keymapEvents | XCB_XKB_EVENT_TYPE_STATE_NOTIFY);
    const auto mapParts = uint16_t(XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                   XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_VIRTUAL_MODS);
    // Of the state only the effective group: every modifier press would otherwise send an event.
    xcb_xkb_select_events_details_t details{};
    details.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
    details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
    // Selecting before the first read means a keymap or group change after it still arrives as an
    // event.
    xcb_xkb_select_events_aux(c, xcb_xkb_device_spec_t(m_connection->keyboardDevice()), events, 0, keymapEvents,
                              mapParts, mapParts, &details);
    connect(m_connection.get(), &XcbConnection::xcbEvent, this, &X11KeyboardLayout::handleEvent);
    reload();
}

X11KeyboardLayout::~X11KeyboardLayout()
{
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

void X11KeyboardLayout::reload()
{
    // If compiling fails m_keymap becomes null and m_latinGroups empty, so no group is Latin until
    // the next keymap notification.
    xkb_keymap_unref(m_keymap);
    xcb_connection_t *c = m_connection->connection();
    m_keymap =
        xkb_x11_keymap_new_from_device(m_context, c, m_connection->keyboardDevice(), XKB_KEYMAP_COMPILE_NO_FLAGS);
    m_latinGroups.clear();
    if (m_keymap) {
        for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts(m_keymap); ++group)
            m_latinGroups.push_back(isLatinGroup(m_keymap, group));
    }
    // A group number of the old keymap may stand for another layout now.
    if (m_recentLatinGroup && !isLatin(*m_recentLatinGroup))
        m_recentLatinGroup.reset();
    // A blocking round trip; the reply is allocated by xcb and freed with free.
    std::unique_ptr<xcb_xkb_get_state_reply_t, decltype(&std::free)> state(
        xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, xcb_xkb_device_spec_t(m_connection->keyboardDevice())),
                                nullptr),
        &std::free);
    // The same step follows each blocking reply in these files.
    m_connection->scheduleRead();
    // When the state cannot be read the last known group is kept.
    if (state)
        setActiveGroup(state->group);
}

void X11KeyboardLayout::setActiveGroup(quint32 group)
{
    // A Latin group is also remembered as the most recent one, which nameGroup falls back on after
    // a switch to a non-Latin group.
    m_activeGroup = group;
    if (isLatin(group))
        m_recentLatinGroup = group;
}

bool X11KeyboardLayout::isLatin(quint32 group) const
{
    // A group past the keymap's layouts, or any group after a failed compile, is not Latin.
    return group < m_latinGroups.size() && m_latinGroups[group];
}

// Example: groups 0 Latin and 1 not, active 1: the recent Latin group is returned if one is set,
// else the scan finds group 0.
std::optional<quint32> X11KeyboardLayout::nameGroup() const
{
    if (isLatin(m_activeGroup))
        return m_activeGroup;
    if (m_recentLatinGroup)
        return m_recentLatinGroup;
    for (quint32 group = 0; group < m_latinGroups.size(); ++group) {
        if (m_latinGroups[group])
            return group;
    }
    return std::nullopt;
}

void X11KeyboardLayout::handleEvent(const xcb_generic_event_t *event)
{
    // All XKB events share one response type and are told apart by xkbType.
    if (event->response_type != m_connection->xkbEventBase())
        return;
    // Every XKB event starts with the same header: its kind and the device it concerns.
    const auto *header = reinterpret_cast<const xcb_xkb_map_notify_event_t *>(event);
    if (header->deviceID != m_connection->keyboardDevice())
        return;
    switch (header->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        // The keymap is reloaded before the signal, so receivers already see the new one.
        reload();
        emit keymapChanged();
        break;
    case XCB_XKB_STATE_NOTIFY:
        setActiveGroup(reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event)->group);
        emit activeGroupChanged();
        break;
    default:
        break;
    }
}

std::optional<QString> X11KeyboardLayout::layoutText(quint32 keyCode, quint32 modifiers) const
{
    const std::optional<quint32> group = nameGroup();
    if (!m_keymap || !group)
        return std::nullopt;
    const std::optional<quint8> key = xKeyCodeForKeyCode(keyCode);
    if (!key)
        return std::nullopt;
    // A fresh state each call keeps the real held modifiers and group out of the answer.
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(m_keymap), &xkb_state_unref);
    if (!state)
        return std::nullopt;
    // The modifiers are given as depressed and the chosen group as locked.
    xkb_state_update_mask(state.get(), modifierMask(m_keymap, modifiers), 0, 0, 0, 0, *group);
    std::array<char, 16> text{};
    // The length returned leaves out the terminating null; a length of 0 means the key types
    // nothing, as a dead key does, so its keysym is named instead.
    const int length = xkb_state_key_get_utf8(state.get(), *key, text.data(), text.size());
    if (length == 0)
        return deadKeyText(xkb_state_key_get_one_sym(state.get(), *key));
    // A length as large as the buffer means the text was cut off.
    if (length < 0 || size_t(length) >= text.size())
        return std::nullopt;
    const QString result = QString::fromUtf8(text.data(), length);
    // Return, Backspace, Escape and Control combinations type control characters, which name nothing.
    for (QChar ch : result) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return std::nullopt;
    }
    return result;
}

std::optional<quint32> X11KeyboardLayout::keyCodeForNativeScanCode(quint32 nativeScanCode) const
{
    // On X the native scan code is the X keycode.
    return keyCodeForXKeyCode(nativeScanCode);
}

} // namespace quorvel::x11
