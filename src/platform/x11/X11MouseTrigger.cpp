#include "platform/x11/X11MouseTrigger.h"

#include "platform/x11/X11MouseButtons.h"

#include <cstdlib>

namespace quorvel::x11 {

X11MouseTrigger::X11MouseTrigger(std::shared_ptr<XcbConnection> connection) : m_connection(std::move(connection))
{
    connect(m_connection.get(), &XcbConnection::xcbEvent, this, &X11MouseTrigger::handleEvent);
}

X11MouseTrigger::~X11MouseTrigger()
{
    stop();
}

void X11MouseTrigger::setHandlers(Handlers handlers)
{
    m_handlers = std::move(handlers);
}

bool X11MouseTrigger::start(int button)
{
    const std::optional<quint8> xButton = xButtonForButton(button);
    // The same button taken again while it is held keeps its press: the pointer stays with this
    // client until the release, which is then reported.
    const bool held = m_down && xButton && xButton == m_button;
    stop();
    if (!xButton || !m_connection->isValid())
        return false;
    xcb_connection_t *c = m_connection->connection();
    const auto events = uint16_t(XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE);
    const xcb_void_cookie_t cookie =
        xcb_grab_button_checked(c, 0, m_connection->root(), events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                XCB_NONE, *xButton, XCB_MOD_MASK_ANY);
    xcb_generic_error_t *error = xcb_request_check(c, cookie);
    m_connection->scheduleRead();
    if (error) {
        free(error);
        return false;
    }
    m_button = xButton;
    m_down = held;
    return true;
}

void X11MouseTrigger::stop()
{
    m_down = false;
    if (!m_button)
        return;
    const quint8 button = *m_button;
    m_button.reset();
    if (m_connection->isValid())
        ungrabButton(button);
}

void X11MouseTrigger::ungrabButton(quint8 button)
{
    // Waits for the server, as the grab does: once this returns, another client can take the button.
    xcb_connection_t *c = m_connection->connection();
    free(xcb_request_check(c, xcb_ungrab_button_checked(c, button, m_connection->root(), XCB_MOD_MASK_ANY)));
    m_connection->scheduleRead();
}

void X11MouseTrigger::handleEvent(const xcb_generic_event_t *event)
{
    const auto type = event->response_type & 0x7f;
    if ((type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE) || !m_button)
        return;
    const auto *button = reinterpret_cast<const xcb_button_press_event_t *>(event);
    if (button->detail != *m_button || button->event != m_connection->root())
        return;
    const bool pressed = type == XCB_BUTTON_PRESS;
    // One press and one release per click, whatever else the server sends during the grab.
    if (pressed == m_down)
        return;
    m_down = pressed;
    // The handler may stop or restart the trigger: nothing here is used after the call.
    const std::function<void()> handler = pressed ? m_handlers.press : m_handlers.release;
    if (handler)
        handler();
}

} // namespace quorvel::x11
