#include "platform/x11/X11HotKeyBackend.h"

#include "platform/x11/X11KeyCodes.h"
#include "platform/x11/XkbInclude.h"

#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>

namespace quorvel::x11 {

namespace {

std::vector<quint16> lockVariants(quint16 base, const X11ModifierMasks &masks)
{
    std::vector<quint16> variants;
    for (quint16 locks : {quint16(0), masks.lock, masks.numLock, quint16(masks.lock | masks.numLock)}) {
        const auto variant = quint16(base | locks);
        if (std::find(variants.begin(), variants.end(), variant) == variants.end())
            variants.push_back(variant);
    }
    return variants;
}

} // namespace

X11HotKeyBackend::X11HotKeyBackend(std::shared_ptr<XcbConnection> connection) : m_connection(std::move(connection))
{
    if (!m_connection->isValid())
        return;
    // Without this the server reports a held key as release-press pairs, which would read as
    // repeated taps; with it only presses repeat, and those are dropped below.
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_connection_t *c = m_connection->connection();
    free(xcb_xkb_per_client_flags_reply(c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0),
                                        nullptr));
    selectRawKeyReleases();
    m_connection->scheduleRead();
    connect(m_connection.get(), &XcbConnection::xcbEvent, this, &X11HotKeyBackend::handleEvent);
}

void X11HotKeyBackend::selectRawKeyReleases()
{
    // Raw events reach every client that selects them on the root window whatever grab is active,
    // from XInput 2.1 on; older servers keep only the core releases.
    xcb_connection_t *c = m_connection->connection();
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return;
    std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&std::free)> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr), &std::free);
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return;
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    const auto cookie = xcb_input_xi_select_events_checked(c, m_connection->root(), 1, &mask.head);
    if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
        free(error);
        return;
    }
    m_xinputOpcode = extension->major_opcode;
}

X11HotKeyBackend::~X11HotKeyBackend()
{
    if (!m_connection->isValid())
        return;
    for (const auto &[identifier, grab] : m_grabs)
        ungrab(grab);
}

void X11HotKeyBackend::setEventHandler(EventHandler handler)
{
    m_handler = std::move(handler);
}

bool X11HotKeyBackend::registerHotKey(quint32 identifier, quint32 keyCode, quint32 modifiers)
{
    if (!m_connection->isValid() || m_grabs.count(identifier) > 0)
        return false;
    const std::optional<quint8> xKeyCode = xKeyCodeForKeyCode(keyCode);
    if (!xKeyCode)
        return false;
    xcb_connection_t *c = m_connection->connection();
    const std::optional<X11ModifierMasks> masks = X11ModifierMasks::read(c);
    m_connection->scheduleRead();
    if (!masks)
        return false;
    const std::optional<quint16> xModifiers = masks->fromCarbon(modifiers);
    if (!xModifiers)
        return false;

    // The server lets a client grab the same combination twice; the system this replaces refuses it.
    for (const auto &[other, grab] : m_grabs) {
        if (grab.xKeyCode == *xKeyCode && grab.xModifiers == *xModifiers)
            return false;
    }

    Grab grab{*xKeyCode, *xModifiers, masks->chordMask(), lockVariants(*xModifiers, *masks)};
    std::vector<xcb_void_cookie_t> cookies;
    for (quint16 variant : grab.variants) {
        cookies.push_back(xcb_grab_key_checked(c, 1, m_connection->root(), variant, grab.xKeyCode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            free(error);
            refused = true;
        }
    }
    m_connection->scheduleRead();
    if (refused) {
        // Ungrabbing a variant this client does not hold changes nothing, so all of them go back.
        ungrab(grab);
        return false;
    }
    m_grabs.emplace(identifier, std::move(grab));
    return true;
}

void X11HotKeyBackend::unregisterHotKey(quint32 identifier)
{
    const auto found = m_grabs.find(identifier);
    if (found == m_grabs.end())
        return;
    const Grab grab = found->second;
    m_grabs.erase(found);
    std::erase_if(m_down, [identifier](const auto &entry) { return entry.second == identifier; });
    if (!m_connection->isValid())
        return;
    ungrab(grab);
}

void X11HotKeyBackend::ungrab(const Grab &grab)
{
    // Waits for the server, as the grab does: once this returns, another client can take the
    // combination (requests of different clients are otherwise not ordered).
    xcb_connection_t *c = m_connection->connection();
    xcb_void_cookie_t last{};
    for (quint16 variant : grab.variants)
        last = xcb_ungrab_key_checked(c, grab.xKeyCode, m_connection->root(), variant);
    free(xcb_request_check(c, last));
    m_connection->scheduleRead();
}

void X11HotKeyBackend::handleEvent(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
        keyPressed(press->detail, press->state);
        break;
    }
    case XCB_KEY_RELEASE:
        keyReleased(reinterpret_cast<const xcb_key_release_event_t *>(event)->detail);
        break;
    case XCB_GE_GENERIC: {
        // The raw release comes before the core one, which then finds the key already up.
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        if (m_xinputOpcode && generic->extension == *m_xinputOpcode &&
            generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            const auto *raw = reinterpret_cast<const xcb_input_raw_key_release_event_t *>(event);
            if (raw->detail <= 0xff)
                keyReleased(quint8(raw->detail));
        }
        break;
    }
    default:
        break;
    }
}

void X11HotKeyBackend::keyPressed(quint8 xKeyCode, quint16 state)
{
    // A key already down is the server's auto-repeat (or a second press reported before the
    // release): one physical press gives one press.
    if (m_down.count(xKeyCode) > 0)
        return;
    std::optional<quint32> match;
    for (const auto &[identifier, grab] : m_grabs) {
        if (grab.xKeyCode == xKeyCode && (state & grab.chordMask) == grab.xModifiers) {
            match = identifier;
            break;
        }
    }
    if (!match)
        return;
    m_down[xKeyCode] = *match;
    // The handler may unregister this or other keys: nothing here is used after the call.
    const EventHandler handler = m_handler;
    if (handler)
        handler(*match, true);
}

void X11HotKeyBackend::keyReleased(quint8 xKeyCode)
{
    // The release goes to the key its press went to, even when a modifier went up first.
    const auto found = m_down.find(xKeyCode);
    if (found == m_down.end())
        return;
    const quint32 identifier = found->second;
    m_down.erase(found);
    const EventHandler handler = m_handler;
    if (handler)
        handler(identifier, false);
}

} // namespace quorvel::x11
