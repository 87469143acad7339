#pragma once

#include <xcb/xcb.h>

namespace quorvel::x11 {

// Whether the window manager may give a window the keyboard when it is clicked. The input hint alone
// does not say it: a window whose WM_PROTOCOLS lists WM_TAKE_FOCUS is "globally active", and a window
// manager that clicks it moves the focus away from the window in front and asks the window to take it,
// so a window that declines leaves the keyboard with nobody. Refusing drops WM_TAKE_FOCUS from the
// protocols (the toolkit sets the input hint); accepting lists it again. The toolkit writes the
// protocols only when it creates the window.
class X11FocusModel {
public:
    static void setTakesFocus(xcb_connection_t *connection, xcb_window_t window, bool takes);
    // Whether the server's input focus is on the window or inside it. A global key's grab leaves the
    // focus where it is (the toolkit is told its window lost the keyboard while the key is down), so
    // this still answers for the window the user worked in.
    static bool holdsInputFocus(xcb_connection_t *connection, xcb_window_t window);
};

} // namespace quorvel::x11
