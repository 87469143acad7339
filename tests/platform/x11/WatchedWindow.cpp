/*
 * Stands in for another client's window. It opens its own connection, maps a full-screen
 * override-redirect window that selects button presses, releases and pointer motion, and keeps a
 * log of those events, which seen() tops up without blocking.
 */
#include "WatchedWindow.h"

#include <cstdlib>
#include <memory>

namespace quorvel::test {

WatchedWindow::WatchedWindow(const QByteArray &display)
{
    m_connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // Override-redirect: shown at once and where asked, whether a window manager runs or not.
    const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                      XCB_EVENT_MASK_POINTER_MOTION};
    // The values follow the bit order of the mask: override-redirect first, then the event mask.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_window);
    // Waiting for this reply also makes the server handle the create and map requests first, so
    // map_state reflects the map.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr),
        &std::free);
    m_shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

WatchedWindow::~WatchedWindow()
{
    xcb_disconnect(m_connection);
}

const std::vector<WatchedWindow::Seen> &WatchedWindow::seen()
{
    read();
    return m_seen;
}

void WatchedWindow::read()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The high bit only marks events sent with SendEvent, so it is masked off.
        const auto type = quint8(event->response_type & 0x7f);
        if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE)
            m_seen.push_back({type, reinterpret_cast<xcb_button_press_event_t *>(event)->detail});
        else if (type == XCB_MOTION_NOTIFY)
            m_seen.push_back({type, 0});
        // Events that are not recorded are freed as well.
        free(event);
    }
}

} // namespace quorvel::test
