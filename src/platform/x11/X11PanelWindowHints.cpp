#include "platform/x11/X11PanelWindowHints.h"

#include "platform/x11/X11FocusModel.h"

#include <QList>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvel::x11 {

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;
constexpr quint32 addState = 1;
// The request comes from an application (not a pager).
constexpr quint32 fromApplication = 1;

} // namespace

X11PanelWindowHints::X11PanelWindowHints(xcb_connection_t *connection)
    : m_connection(connection), m_state(intern("_NET_WM_STATE")),
      m_desktop(intern("_NET_WM_DESKTOP")), m_states{intern("_NET_WM_STATE_ABOVE"), intern("_NET_WM_STATE_STICKY"),
                                                     intern("_NET_WM_STATE_SKIP_TASKBAR"),
                                                     intern("_NET_WM_STATE_SKIP_PAGER")}
{
    if (m_connection)
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

xcb_atom_t X11PanelWindowHints::intern(const char *name) const
{
    if (!m_connection)
        return XCB_ATOM_NONE;
    const auto cookie = xcb_intern_atom(m_connection, false, quint16(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(m_connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool X11PanelWindowHints::hasCompositor() const
{
    const xcb_atom_t selection = intern("_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return false;
    const auto cookie = xcb_get_selection_owner(m_connection, selection);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(m_connection, cookie, nullptr), &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

void X11PanelWindowHints::prepareToShow(quint64 nativeWindow)
{
    if (!m_connection || m_state == XCB_ATOM_NONE || nativeWindow == 0)
        return;
    const auto window = xcb_window_t(nativeWindow);
    QList<xcb_atom_t> states;
    const auto cookie = xcb_get_property(m_connection, false, window, m_state, XCB_ATOM_ATOM, 0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
        states = QList<xcb_atom_t>(atoms, atoms + count);
    }
    for (const xcb_atom_t wanted : m_states) {
        if (wanted != XCB_ATOM_NONE && !states.contains(wanted))
            states.append(wanted);
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_state, XCB_ATOM_ATOM, 32, quint32(states.size()),
                        states.constData());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(m_connection);
}

} // namespace quorvel::x11

namespace quorvel::x11 {

void X11PanelWindowHints::sendToRoot(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5])
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    for (int i = 0; i < 5; ++i)
        message.data.data32[i] = data[i];
    xcb_send_event(m_connection, false, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

void X11PanelWindowHints::shown(quint64 nativeWindow)
{
    if (!m_connection || m_state == XCB_ATOM_NONE || nativeWindow == 0)
        return;
    const auto window = xcb_window_t(nativeWindow);
    // Two states per message, as the protocol allows.
    sendToRoot(window, m_state, {addState, m_states[0], m_states[1], fromApplication, 0});
    sendToRoot(window, m_state, {addState, m_states[2], m_states[3], fromApplication, 0});
    sendToRoot(window, m_desktop, {allDesktops, fromApplication, 0, 0, 0});
    xcb_flush(m_connection);
}

void X11PanelWindowHints::setTakesKeyboard(quint64 nativeWindow, bool takes)
{
    X11FocusModel::setTakesFocus(m_connection, xcb_window_t(nativeWindow), takes);
}

} // namespace quorvel::x11
