/*
 * Answers which window is active, and its process and application class, by reading X properties
 * over a shared xcb connection. processIdentifier and applicationClass each start from
 * activeWindow, which reads _NET_ACTIVE_WINDOW on the root, then read one property of that window
 * through property(). A missing connection, atom or property yields an empty answer.
 */
#include "platform/x11/X11ActiveWindow.h"

#include "platform/x11/XcbAtoms.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace quorvel::x11 {

X11ActiveWindow::X11ActiveWindow(std::shared_ptr<XcbConnection> connection) : m_connection(std::move(connection))
{
    // With no usable connection both atoms stay XCB_NONE, which activeWindow and processIdentifier
    // check before sending any request.
    if (!m_connection || !m_connection->isValid())
        return;
    m_activeWindowAtom = internAtom(m_connection->connection(), "_NET_ACTIVE_WINDOW");
    m_pidAtom = internAtom(m_connection->connection(), "_NET_WM_PID");
}

QByteArray X11ActiveWindow::property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
{
    xcb_connection_t *connection = m_connection->connection();
    // WM_CLASS and the numbers asked for here are short; 1 KiB is far more than any of them.
    const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 256);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    m_connection->scheduleRead();
    // A property that is absent or has another type comes back as an empty array.
    if (!reply || reply->type != type)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

xcb_window_t X11ActiveWindow::activeWindow() const
{
    if (!m_connection || !m_connection->isValid() || m_activeWindowAtom == XCB_NONE)
        return XCB_NONE;
    const QByteArray value = property(m_connection->root(), m_activeWindowAtom, XCB_ATOM_WINDOW);
    if (value.size() < int(sizeof(xcb_window_t)))
        return XCB_NONE;
    xcb_window_t window = XCB_NONE;
    std::memcpy(&window, value.constData(), sizeof window);
    return window;
}

std::optional<qint32> X11ActiveWindow::processIdentifier() const
{
    const xcb_window_t window = activeWindow();
    if (window == XCB_NONE || m_pidAtom == XCB_NONE)
        return std::nullopt;
    const QByteArray value = property(window, m_pidAtom, XCB_ATOM_CARDINAL);
    if (value.size() < int(sizeof(quint32)))
        return std::nullopt;
    quint32 pid = 0;
    std::memcpy(&pid, value.constData(), sizeof pid);
    // Zero names no process, and a value above the qint32 maximum, such as 0x80000000, would turn
    // negative in the cast.
    if (pid == 0 || pid > quint32(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(pid);
}

QString X11ActiveWindow::applicationClass() const
{
    const xcb_window_t window = activeWindow();
    if (window == XCB_NONE)
        return {};
    // Two strings, each ended by a zero byte: the instance name, then the class.
    const QList<QByteArray> parts = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    // For "xterm\0XTerm\0" the split gives "xterm", "XTerm" and an empty tail, so the class is
    // "XTerm".
    return parts.size() >= 2 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

} // namespace quorvel::x11
