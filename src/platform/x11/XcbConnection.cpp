#include "platform/x11/XcbConnection.h"

#include "platform/x11/XkbInclude.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

namespace quorvel::x11 {

std::shared_ptr<XcbConnection> XcbConnection::open(const QByteArray &displayName)
{
    std::shared_ptr<XcbConnection> connection(new XcbConnection);
    connection->connectTo(displayName);
    return connection;
}

void XcbConnection::connectTo(const QByteArray &displayName)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    m_connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return;
    m_root = screens.data->root;

    uint8_t eventBase = 0;
    if (!xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr))
        return;
    m_xkbEventBase = eventBase;
    m_keyboardDevice = xkb_x11_get_core_keyboard_device_id(m_connection);
    if (m_keyboardDevice < 0)
        return;

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbConnection::readEvents);
}

XcbConnection::~XcbConnection()
{
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XcbConnection::isValid() const
{
    return m_connection && m_notifier && !xcb_connection_has_error(m_connection);
}

void XcbConnection::scheduleRead()
{
    if (m_readScheduled || !isValid())
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, &XcbConnection::readEvents, Qt::QueuedConnection);
}

void XcbConnection::readEvents()
{
    m_readScheduled = false;
    if (!isValid()) {
        if (m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
    // A handler may cause more replies and so more queued events; the loop picks those up as well.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        emit xcbEvent(event);
    }
    // A lost server leaves the socket readable forever; stop listening instead of spinning.
    if (xcb_connection_has_error(m_connection) && m_notifier)
        m_notifier->setEnabled(false);
}

} // namespace quorvel::x11
