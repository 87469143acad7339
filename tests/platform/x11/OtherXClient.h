#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <initializer_list>

namespace quorvel::test {

// A second client of the X server: it types and clicks with XTest, takes key and button grabs of its
// own, and sets the keyboard's locks and group, the way the user and other applications would.
class OtherXClient {
public:
    explicit OtherXClient(const QByteArray &display);
    ~OtherXClient();
    OtherXClient(const OtherXClient &) = delete;
    OtherXClient &operator=(const OtherXClient &) = delete;

    bool isConnected() const;

    // Presses the keys in order, then releases them in reverse order (X keycodes).
    void tap(std::initializer_list<quint8> keys);
    void press(quint8 key);
    void release(quint8 key);

    // Whether this client could grab the combination (a refusal means someone else holds it).
    bool grab(quint8 key, quint16 modifiers);
    void ungrab(quint8 key, quint16 modifiers);

    // X buttons, and the pointer moved to a place on the screen.
    void pressButton(quint8 button);
    void releaseButton(quint8 button);
    void movePointer(qint16 x, qint16 y);
    // Whether this client could grab the button with those modifiers on the root window.
    bool grabButton(quint8 button, quint16 modifiers);
    void ungrabButton(quint8 button, quint16 modifiers);

    // Locks exactly these modifiers (Caps Lock, Num Lock bits) and the group, counted from 0.
    void lockModifiers(quint16 modifiers);
    void lockGroup(quint8 group);
    quint8 lockedGroup();
    // Turns the server's key repeat on with that delay and interval.
    bool setAutoRepeat(quint16 delayMs, quint16 intervalMs);
    quint16 lockedModifiers();

private:
    void sync();
    void fakeInput(quint8 type, quint8 detail);
    // Whether the checked request went through; its error, if any, is consumed.
    bool succeeds(xcb_void_cookie_t cookie);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace quorvel::test
