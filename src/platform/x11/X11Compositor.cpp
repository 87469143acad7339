#include "platform/x11/X11Compositor.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvel::x11 {

bool isCompositorRunning(const XcbConnection &connection)
{
    if (!connection.isValid())
        return false;
    xcb_connection_t *c = connection.connection();
    const char name[] = "_NET_WM_CM_S0";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr), &std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace quorvel::x11
