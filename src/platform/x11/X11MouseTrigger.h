#pragma once

#include "platform/MouseTrigger.h"
#include "platform/x11/XcbConnection.h"

#include <QObject>

#include <memory>
#include <optional>

namespace quorvel::x11 {

// The mouse trigger as a passive grab of one button on the root window, with any modifiers, on the
// connection the hot keys use. When the button goes down the server hands this client the whole
// pointer until it goes up, so the press, the release and the drag in between reach no other
// application; the grab asks for presses and releases only, so the moves are dropped. Other buttons
// are not grabbed and pass untouched, except that while the chosen button is held the server sends
// every pointer event here. The grab is a checked request: a button another client holds is refused
// before start returns, without an error anywhere.
class X11MouseTrigger final : public QObject, public MouseTrigger {
    Q_OBJECT
public:
    explicit X11MouseTrigger(std::shared_ptr<XcbConnection> connection);
    ~X11MouseTrigger() override;

    bool start(int button) override;
    void stop() override;
    void setHandlers(Handlers handlers) override;

private:
    void handleEvent(const xcb_generic_event_t *event);
    void ungrabButton(quint8 button);

    std::shared_ptr<XcbConnection> m_connection;
    Handlers m_handlers;
    // The X button grabbed now, and whether its press was reported without its release yet.
    std::optional<quint8> m_button;
    bool m_down = false;
};

} // namespace quorvel::x11
