#pragma once

#include "platform/ActiveWindow.h"
#include "platform/x11/XcbConnection.h"

#include <memory>

namespace quorvel::x11 {

// The active window from the window manager's _NET_ACTIVE_WINDOW, its process from _NET_WM_PID and
// its class from WM_CLASS. Each question is a few round trips to the X server, never to the window's
// owner, so it cannot hang on a frozen application.
class X11ActiveWindow final : public ActiveWindow {
public:
    explicit X11ActiveWindow(std::shared_ptr<XcbConnection> connection);

    std::optional<qint32> processIdentifier() const override;
    QString applicationClass() const override;

private:
    xcb_window_t activeWindow() const;
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const;

    std::shared_ptr<XcbConnection> m_connection;
    xcb_atom_t m_activeWindowAtom = XCB_NONE;
    xcb_atom_t m_pidAtom = XCB_NONE;
};

} // namespace quorvel::x11
