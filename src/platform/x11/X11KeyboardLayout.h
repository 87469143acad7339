#pragma once

#include "platform/KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

struct xkb_context;
struct xkb_keymap;

namespace quorvel::x11 {

// The keyboard layout read from the server's XKB keymap. Key names and the paste key come from the
// active group when its letter keys type Latin letters, else from the Latin group used most recently,
// else from the first Latin group: a user typing Russian still sees "R" and the paste still finds its
// V, and one who switches between QWERTY and Dvorak or German gets the keys of the layout in use. The
// keymap is read again whenever the server reports a new one, the active group at every change (XKB
// state notify).
class X11KeyboardLayout final : public QObject, public KeyboardLayout {
    Q_OBJECT
public:
    explicit X11KeyboardLayout(std::shared_ptr<XcbConnection> connection);
    ~X11KeyboardLayout() override;

    std::optional<QString> layoutText(quint32 keyCode, quint32 modifiers) const override;
    std::optional<quint32> keyCodeForNativeScanCode(quint32 nativeScanCode) const override;

    // The effective group as the server last reported it, counted from 0.
    quint32 activeGroup() const { return m_activeGroup; }

signals:
    // The server's keymap changed and was read again.
    void keymapChanged();
    // The user switched to another group; key names may have changed with it.
    void activeGroupChanged();

private:
    void handleEvent(const xcb_generic_event_t *event);
    void reload();
    void setActiveGroup(quint32 group);
    bool isLatin(quint32 group) const;
    // The group names and key codes are read from; none when no group types Latin letters.
    std::optional<quint32> nameGroup() const;

    std::shared_ptr<XcbConnection> m_connection;
    xkb_context *m_context = nullptr;
    xkb_keymap *m_keymap = nullptr;
    // Per group of the keymap: whether its letter keys type Latin letters.
    std::vector<bool> m_latinGroups;
    quint32 m_activeGroup = 0;
    std::optional<quint32> m_recentLatinGroup;
};

} // namespace quorvel::x11
