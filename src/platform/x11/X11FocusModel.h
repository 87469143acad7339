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
};

} // namespace quorvel::x11
