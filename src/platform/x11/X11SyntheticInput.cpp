#include "platform/x11/X11SyntheticInput.h"

#include "platform/CarbonModifiers.h"
#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/X11ModifierMasks.h"
#include "platform/x11/XcbAtoms.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace quorvel::x11 {

namespace {

// The model's codes of the left Shift and Control keys.
constexpr quint32 shiftKeyCode = 56;
constexpr quint32 controlKeyCode = 59;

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
    return quint16((masks->chordMask() | masks->altGr) & ~(masks->lock | masks->numLock));
}

bool X11SyntheticInput::modifiersHeld() const
{
    if (!m_connection || !m_connection->isValid())
        return false;
    xcb_connection_t *connection = m_connection->connection();
    // The pointer's state goes out with the questions about the modifier keys: one round trip.
    const auto cookie = xcb_query_pointer(connection, m_connection->root());
    const quint16 held = heldMask();
    XcbReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection, cookie, nullptr), &std::free);
    m_connection->scheduleRead();
    return pointer && (pointer->mask & held) != 0;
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
