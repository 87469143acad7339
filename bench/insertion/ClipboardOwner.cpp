/*
 * Acts as a separate X client that owns the CLIPBOARD selection and serves one fixed UTF-8 text.
 * The constructor opens its own xcb connection, creates an owner window, interns the atoms and
 * only then starts the thread running serve(), because answer() reads them. take() claims the
 * selection, and serve() passes each selection request to answer(), which writes the data and
 * replies. The destructor sets m_stop, wakes the blocked thread with a client message, joins it
 * and only then disconnects, so the thread never uses a closed connection.
 */
#include "ClipboardOwner.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Blocks on the server's reply and gives XCB_NONE when there is no reply; only_if_exists is 0, so
// a missing atom is created.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_NONE;
}

} // namespace

ClipboardOwner::ClipboardOwner(QByteArray text) : m_text(std::move(text)), m_connection(xcb_connect(nullptr, nullptr))
{
    // Uses the root window of the first screen in the setup.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_window = xcb_generate_id(m_connection);
    // The 1x1 input-only window is never mapped. It serves as the selection owner's identity and
    // as the target of the wake event.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    m_clipboard = internAtom(m_connection, "CLIPBOARD");
    m_targets = internAtom(m_connection, "TARGETS");
    m_utf8 = internAtom(m_connection, "UTF8_STRING");
    m_thread = std::thread([this] { serve(); });
}

ClipboardOwner::~ClipboardOwner()
{
    m_stop = true;
    // Wakes the thread with an event of its own window.
    xcb_client_message_event_t wake{};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = m_window;
    wake.type = m_targets;
    // With an empty event mask, X delivers the event to the client that created the window, which
    // is this connection. serve() ignores the event, then checks m_stop.
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&wake));
    xcb_flush(m_connection);
    m_thread.join();
    xcb_disconnect(m_connection);
}

void ClipboardOwner::take()
{
    // XCB_CURRENT_TIME lets the claim win even over an owner that has a later timestamp. Callers
    // wait for the claim to reach readers before relying on it.
    xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void ClipboardOwner::serve()
{
    while (!m_stop) {
        // A null event means the connection failed, so the thread ends instead of spinning.
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_wait_for_event(m_connection), &std::free);
        if (!event)
            return;
        // The high bit marks events sent with SendEvent; masking it lets requests arrive by either
        // path.
        if ((event->response_type & ~0x80) == XCB_SELECTION_REQUEST)
            answer(*reinterpret_cast<const xcb_selection_request_event_t *>(event.get()));
    }
}

void ClipboardOwner::answer(const xcb_selection_request_event_t &request)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = request.property;
    if (request.target == m_targets) {
        // Both atoms are written as one 32-bit ATOM list, so the count passed is 2.
        const xcb_atom_t offered[] = {m_targets, m_utf8};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32,
                            2, offered);
    } else if (request.target == m_utf8) {
        // The whole text goes into one 8-bit property typed UTF8_STRING, in a single change.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_utf8, 8,
                            uint32_t(m_text.size()), m_text.constData());
    } else {
        // A None property in the notify tells the requestor that the target was refused.
        notify.property = XCB_NONE;
    }
    xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&notify));
    xcb_flush(m_connection);
}
