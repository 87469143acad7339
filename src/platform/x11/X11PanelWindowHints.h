#pragma once

#include "platform/PanelWindowHints.h"

#include <xcb/xcb.h>

namespace quorvel::x11 {

// The panel's EWMH state on X11. Qt sets _NET_WM_STATE_ABOVE for a window that stays on top but none of
// the rest, so before each map this sets the initial state the window manager reads at map time:
// _NET_WM_STATE gains ABOVE, STICKY, SKIP_TASKBAR and SKIP_PAGER (the states already there are kept,
// as Qt's own map keeps ours), and _NET_WM_DESKTOP becomes 0xFFFFFFFF (every desktop), for window
// managers that treat stickiness as a desktop number. Uses the toolkit's own connection, so the
// property changes reach the server before the toolkit's map request.
class X11PanelWindowHints final : public PanelWindowHints {
public:
    explicit X11PanelWindowHints(xcb_connection_t *connection);

    void prepareToShow(quint64 nativeWindow) override;
    // _NET_WM_STATE "add" and _NET_WM_DESKTOP client messages to the root window. Sent on the toolkit's
    // connection after its map request, so the window manager reads them after it has taken the window.
    void shown(quint64 nativeWindow) override;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> (screen 0: the panel's screen).
    bool hasCompositor() const override;
    // Lists WM_TAKE_FOCUS in WM_PROTOCOLS or drops it (X11FocusModel).
    void setTakesKeyboard(quint64 nativeWindow, bool takes) override;

private:
    xcb_atom_t intern(const char *name) const;
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5]);

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_state;
    xcb_atom_t m_desktop;
    xcb_atom_t m_states[4];
};

} // namespace quorvel::x11
