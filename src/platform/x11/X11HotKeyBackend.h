#pragma once

#include "platform/HotKeyBackend.h"
#include "platform/x11/X11ModifierMasks.h"
#include "platform/x11/XcbConnection.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::x11 {

// Global hot keys as passive key grabs on the root window. Each combination is grabbed once per state
// of Caps Lock and Num Lock, so it works whatever locks are on; a grab the server refuses is seen at
// once through checked requests and the grabs already made for it are given back. Key events come
// from the connection on the main thread and are matched on the four modifiers only. With XKB's
// detectable auto-repeat and the rule that a key already down cannot be pressed again, each physical
// press gives exactly one press. Releases are taken from XInput 2's raw key events as well: a grab
// ends with the release of its own key, so a second combination pressed while the first was held and
// let go after it sends its core release to the focused window, never here.
class X11HotKeyBackend final : public QObject, public HotKeyBackend {
    Q_OBJECT
public:
    explicit X11HotKeyBackend(std::shared_ptr<XcbConnection> connection);
    ~X11HotKeyBackend() override;

    bool registerHotKey(quint32 identifier, quint32 keyCode, quint32 modifiers) override;
    void unregisterHotKey(quint32 identifier) override;
    void setEventHandler(EventHandler handler) override;

private:
    struct Grab {
        quint8 xKeyCode = 0;
        quint16 xModifiers = 0;
        quint16 chordMask = 0;
        std::vector<quint16> variants; // xModifiers with each combination of the lock modifiers
    };

    void handleEvent(const xcb_generic_event_t *event);
    void keyPressed(quint8 xKeyCode, quint16 state);
    void keyReleased(quint8 xKeyCode);
    void ungrab(const Grab &grab);
    void selectRawKeyReleases();

    std::shared_ptr<XcbConnection> m_connection;
    EventHandler m_handler;
    std::map<quint32, Grab> m_grabs;
    // X keycodes that are down now, with the identifier their press went to.
    std::map<quint8, quint32> m_down;
    // Set when the server sends raw key releases (XInput 2.1 or later).
    std::optional<quint8> m_xinputOpcode;
};

} // namespace quorvel::x11
