#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <vector>

namespace quorvel::test {

// The window of another application, covering the whole screen: it records every button press,
// button release and pointer move the server sends it, in order.
class WatchedWindow {
public:
    struct Seen {
        quint8 type;   // XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE or XCB_MOTION_NOTIFY
        quint8 button; // 0 for a move

        friend bool operator==(const Seen &, const Seen &) = default;
    };

    explicit WatchedWindow(const QByteArray &display);
    ~WatchedWindow();
    WatchedWindow(const WatchedWindow &) = delete;
    WatchedWindow &operator=(const WatchedWindow &) = delete;

    // Whether the window is on the screen.
    bool isShown() const { return m_shown; }
    // Everything seen so far, after reading what has arrived without waiting.
    const std::vector<Seen> &seen();
    void forget() { m_seen.clear(); }

private:
    void read();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_shown = false;
    std::vector<Seen> m_seen;
};

} // namespace quorvel::test
