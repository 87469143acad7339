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
// few round trips to the local server.
class X11FrontmostApplication final : public FrontmostApplication {
public:
    using DisplayName = std::function<std::optional<QString>(const QString &windowClass)>;

    explicit X11FrontmostApplication(std::shared_ptr<XcbConnection> connection, DisplayName displayName = {});

    std::optional<RunningApplication> current() const override;

private:
    xcb_atom_t atom(const char *name) const;
    xcb_window_t activeWindow() const;
    xcb_window_t focusedClient() const;
    std::optional<QString> windowClass(xcb_window_t window) const;
    std::optional<qint32> windowProcess(xcb_window_t window) const;

    std::shared_ptr<XcbConnection> m_connection;
    DisplayName m_displayName;
};

} // namespace quorvel::x11
