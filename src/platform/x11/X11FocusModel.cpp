/*
 * Edits a window's WM_PROTOCOLS list to add or drop WM_TAKE_FOCUS, and asks the server whether the
 * input focus is on a window or one of its descendants. Both static methods use the caller's xcb
 * connection and wait for each reply in turn. For a null connection or window they do nothing or
 * answer false.
 */
#include "platform/x11/X11FocusModel.h"

#include <QList>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvel::x11 {

namespace {

// Interns with only_if_exists false, so the server creates the atom if needed; a failed reply
// gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, quint16(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void X11FocusModel::setTakesFocus(xcb_connection_t *connection, xcb_window_t window, bool takes)
{
    if (!connection || window == XCB_WINDOW_NONE)
        return;
    const xcb_atom_t protocols = intern(connection, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = intern(connection, "WM_TAKE_FOCUS");
    if (protocols == XCB_ATOM_NONE || takeFocus == XCB_ATOM_NONE)
        return;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, false, window, protocols, XCB_ATOM_ATOM, 0, 32),
                               nullptr),
        &std::free);
    QList<xcb_atom_t> listed;
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        // The value length is in bytes, so dividing by four counts the atoms: 12 bytes give three.
        listed = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    // When the list already matches the wanted state nothing is written, so repeated calls leave
    // the property alone.
    if (listed.contains(takeFocus) == takes)
        return;
    if (takes)
        listed.append(takeFocus);
    else
        listed.removeAll(takeFocus);
    // Replace mode writes the whole edited list back, with the other protocols kept in their
    // order.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, quint32(listed.size()),
                        listed.constData());
    // No reply is waited for here, so the flush sends the change at once.
    xcb_flush(connection);
}

bool X11FocusModel::holdsInputFocus(xcb_connection_t *connection, xcb_window_t window)
{
    if (!connection || window == XCB_WINDOW_NONE)
        return false;
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    xcb_window_t current = focus ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
    // The focus may sit on a child of the window; a few levels up reach the top-level one.
    for (int level = 0; level < 8; ++level) {
        if (current == XCB_WINDOW_NONE || current == XCB_INPUT_FOCUS_POINTER_ROOT)
            return false;
        if (current == window)
            return true;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr), &std::free);
        // A window whose parent is the root is a top-level one; reaching it without meeting the
        // window means the focus lies outside.
        if (!tree || tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
            return false;
        current = tree->parent;
    }
    return false;
}

} // namespace quorvel::x11
