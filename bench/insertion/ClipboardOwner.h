#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <atomic>
#include <thread>

// Another program's clipboard: a connection of its own, answered on a thread of its own, offering
// one plain text as UTF8_STRING.
class ClipboardOwner {
public:
    explicit ClipboardOwner(QByteArray text);
    ~ClipboardOwner();

    // Takes the clipboard (again).
    void take();

private:
    void serve();
    void answer(const xcb_selection_request_event_t &request);

    QByteArray m_text;
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_utf8 = XCB_NONE;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
