/*
 * Drives the X server as a separate client over its own xcb connection. Synthetic key, button and
 * pointer input goes through XTest, grabs are taken on the root window, and XKB requests set and
 * read the lock state, group and key repeat. Each method that changes state then waits for the
 * server, through a round trip or a request check, so the server has already acted by the time the
 * method returns.
 */
#include "OtherXClient.h"

#include "platform/x11/XkbInclude.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace quorvel::test {

namespace {

// xcb replies are allocated with malloc and must be released with free; a null reply gives an
// empty pointer.
template <typename T> std::unique_ptr<T, decltype(&std::free)> owned(T *reply)
{
    return {reply, &std::free};
}

} // namespace

OtherXClient::OtherXClient(const QByteArray &display)
{
    m_connection = xcb_connect(display.constData(), nullptr);
    // On failure m_root stays 0, which isConnected reports as not connected.
    if (xcb_connection_has_error(m_connection))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // XKB requests need the extension enabled on this connection first; asking for version 1.0
    // does that, and the reply itself is not needed.
    auto xkb = owned(xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr));
    Q_UNUSED(xkb);
}

OtherXClient::~OtherXClient()
{
    xcb_disconnect(m_connection);
}

bool OtherXClient::isConnected() const
{
    return !xcb_connection_has_error(m_connection) && m_root != 0;
}

void OtherXClient::sync()
{
    // The server answers requests in order, so a GetInputFocus reply means every earlier request
    // on this connection has been processed.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void OtherXClient::fakeInput(quint8 type, quint8 detail)
{
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// xcb_request_check waits for the checked request's outcome and returns its error, which the
// caller owns and frees here.
bool OtherXClient::succeeds(xcb_void_cookie_t cookie)
{
    if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
        free(error);
        return false;
    }
    return true;
}

void OtherXClient::press(quint8 key)
{
    fakeInput(XCB_KEY_PRESS, key);
}

void OtherXClient::release(quint8 key)
{
    fakeInput(XCB_KEY_RELEASE, key);
}

void OtherXClient::tap(std::initializer_list<quint8> keys)
{
    for (quint8 key : keys)
        press(key);
    // Releases mirror the presses: tap({37, 64, 28}) presses 37, 64, 28 and then releases 28, 64,
    // 37.
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        release(*key);
}

bool OtherXClient::grab(quint8 key, quint16 modifiers)
{
    return succeeds(
        xcb_grab_key_checked(m_connection, 1, m_root, modifiers, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
}

void OtherXClient::ungrab(quint8 key, quint16 modifiers)
{
    xcb_ungrab_key(m_connection, key, m_root, modifiers);
    sync();
}

void OtherXClient::pressButton(quint8 button)
{
    fakeInput(XCB_BUTTON_PRESS, button);
}

void OtherXClient::releaseButton(quint8 button)
{
    fakeInput(XCB_BUTTON_RELEASE, button);
}

void OtherXClient::movePointer(qint16 x, qint16 y)
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, x, y, 0);
    sync();
}

bool OtherXClient::grabButton(quint8 button, quint16 modifiers)
{
    const auto events = uint16_t(XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE);
    return succeeds(xcb_grab_button_checked(m_connection, 0, m_root, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                            XCB_NONE, XCB_NONE, button, modifiers));
}

void OtherXClient::ungrabButton(quint8 button, quint16 modifiers)
{
    xcb_ungrab_button(m_connection, button, m_root, modifiers);
    sync();
}

void OtherXClient::lockModifiers(quint16 modifiers)
{
    // Affecting all eight modifier locks while setting only the given bits unlocks every other
    // modifier, which is what makes the lock exact.
    xcb_xkb_latch_lock_state(m_connection, XCB_XKB_ID_USE_CORE_KBD, 0xff, quint8(modifiers), 0, 0, 0, 0, 0);
    sync();
}

void OtherXClient::lockGroup(quint8 group)
{
    // The flag before the group asks the server to lock the group to that value; modifier locks
    // are left alone.
    xcb_xkb_latch_lock_state(m_connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0);
    sync();
}

quint8 OtherXClient::lockedGroup()
{
    auto state =
        owned(xcb_xkb_get_state_reply(m_connection, xcb_xkb_get_state(m_connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    // 0xff lies outside the XKB groups 0 to 3 and marks a failed query.
    return state ? state->lockedGroup : 0xff;
}

bool OtherXClient::setAutoRepeat(quint16 delayMs, quint16 intervalMs)
{
    auto controls = owned(
        xcb_xkb_get_controls_reply(m_connection, xcb_xkb_get_controls(m_connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    // The current controls are read first so the per-key repeat mask can be sent back as it was.
    if (!controls)
        return false;
    const uint32_t repeat = XCB_XKB_BOOL_CTRL_REPEAT_KEYS;
    // With RepeatKeys in the affect, enabled and change masks, repeat is switched on and the new
    // delay and interval apply. Other controls are untouched because their bits are not in the
    // change mask.
    const auto cookie = xcb_xkb_set_controls_checked(m_connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, repeat, repeat, repeat, delayMs, intervalMs, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 0, controls->perKeyRepeat);
    return succeeds(cookie);
}

quint16 OtherXClient::lockedModifiers()
{
    auto state =
        owned(xcb_xkb_get_state_reply(m_connection, xcb_xkb_get_state(m_connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    return state ? state->lockedMods : 0;
}

} // namespace quorvel::test
