#pragma once

#include <QByteArray>
#include <QObject>

#include <xcb/xcb.h>

#include <memory>

class QSocketNotifier;

namespace quorvel::x11 {

// One connection to the X server with the XKB extension set up, read on the main thread: a socket
// notifier hands every incoming event to xcbEvent, so no Qt GUI is needed. When the server cannot be
// reached (a Wayland session without X, no DISPLAY) the connection is not valid and users of it
// refuse their work instead of failing later.
class XcbConnection : public QObject {
    Q_OBJECT
public:
    // Connects to the display of that name, or to $DISPLAY for an empty name.
    static std::shared_ptr<XcbConnection> open(const QByteArray &displayName = {});
    ~XcbConnection() override;

    bool isValid() const;
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    // The core keyboard as XKB numbers it.
    qint32 keyboardDevice() const { return m_keyboardDevice; }
    quint8 xkbEventBase() const { return m_xkbEventBase; }

    // A reply read from the socket may bring events along into xcb's queue, where the socket notifier
    // no longer sees them. Callers that wait for replies call this so those events are handed on from
    // the event loop, never from inside the caller.
    void scheduleRead();

signals:
    // Every event, in order, on the main thread. The event lives only during the emission.
    void xcbEvent(const xcb_generic_event_t *event);

private:
    XcbConnection() = default;
    void connectTo(const QByteArray &displayName);
    void readEvents();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    qint32 m_keyboardDevice = -1;
    quint8 m_xkbEventBase = 0;
    bool m_readScheduled = false;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quorvel::x11
