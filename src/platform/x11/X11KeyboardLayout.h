#pragma once

#include "platform/KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"

#include <QObject>

#include <memory>
#include <optional>

struct xkb_context;
struct xkb_keymap;

namespace quorvel::x11 {

// The keyboard layout read from the server's XKB keymap. Key names and the paste key come from the
// first layout group whose letter keys type Latin letters, whichever group is active, so a user
// typing Russian still sees "R" and the paste still finds its V. The keymap is read again whenever
// the server reports a new one.
class X11KeyboardLayout final : public QObject, public KeyboardLayout {
    Q_OBJECT
public:
    explicit X11KeyboardLayout(std::shared_ptr<XcbConnection> connection);
    ~X11KeyboardLayout() override;

    std::optional<QString> layoutText(quint32 keyCode, quint32 modifiers) const override;
    std::optional<quint32> keyCodeForNativeScanCode(quint32 nativeScanCode) const override;

signals:
    // The server's keymap changed and was read again.
    void keymapChanged();

private:
    void handleEvent(const xcb_generic_event_t *event);
    void reload();

    std::shared_ptr<XcbConnection> m_connection;
    xkb_context *m_context = nullptr;
    xkb_keymap *m_keymap = nullptr;
    std::optional<quint32> m_latinGroup;
};

} // namespace quorvel::x11
