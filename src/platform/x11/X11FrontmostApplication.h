#pragma once

#include "platform/FrontmostApplication.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace quorvel::x11 {

class XcbConnection;

// The application in front on X11: the window manager's active window (_NET_ACTIVE_WINDOW), or
// without one the window with the input focus and the nearest ancestor that names its application
// (WM_CLASS). Its process is _NET_WM_PID; its identifier is WM_CLASS's class part, and its name the
// one `displayName` gives for that class (the program's desktop entry), else the class. Each query is a
// single round trip to the local server after the active window is known (the atoms are asked for once).
class X11FrontmostApplication final : public FrontmostApplication {
public:
    using DisplayName = std::function<std::optional<QString>(const QString &windowClass)>;

    explicit X11FrontmostApplication(std::shared_ptr<XcbConnection> connection, DisplayName displayName = {});

    std::optional<RunningApplication> current() const override;

private:
    void internAtoms() const;
    xcb_window_t activeWindow() const;
    xcb_window_t focusedClient() const;
    std::optional<QString> windowClass(xcb_window_t window) const;
    xcb_get_property_cookie_t askClass(xcb_window_t window) const;
    // Each frees the reply.
    static std::optional<QString> classOf(xcb_get_property_reply_t *reply);
    static std::optional<qint32> processOf(xcb_get_property_reply_t *reply);

    std::shared_ptr<XcbConnection> m_connection;
    DisplayName m_displayName;
    mutable xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    mutable xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

} // namespace quorvel::x11
