/*
 * Tells whether a compositing manager runs by asking the server who owns the selection
 * _NET_WM_CM_S0; a failed intern or reply, or no owner, counts as none.
 */
#include "platform/x11/X11Compositor.h"

#include "platform/x11/XcbAtoms.h"

namespace quorvel::x11 {

bool isCompositorRunning(const XcbConnection &connection)
{
    if (!connection.isValid())
        return false;
    xcb_connection_t *c = connection.connection();
    const xcb_atom_t manager = internAtom(c, "_NET_WM_CM_S0");
    if (manager == XCB_NONE)
        return false;
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace quorvel::x11
