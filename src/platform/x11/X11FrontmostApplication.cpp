/*
 * Finds the application in front on X11. It takes the window from the root's _NET_ACTIVE_WINDOW,
 * or failing that walks up from the input focus to the first window with WM_CLASS, then reads that
 * window's class and process. current() drives all of it: it interns the atoms while they are
 * unknown, picks the window, sends both property requests before reading either, and maps the
 * class through the optional display-name function. The atoms are cached in mutable members, so a
 * const call may fill them in.
 */
#include "platform/x11/X11FrontmostApplication.h"

#include "platform/x11/XcbConnection.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace quorvel::x11 {

namespace {

// Frees an xcb reply however the query ends.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Hands an xcb reply, possibly null, to a unique_ptr that frees it with std::free.
template <typename Reply> ReplyPointer<Reply> own(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

// How far up from the focused window an application's window is looked for.
constexpr int maximumAncestors = 8;

} // namespace

X11FrontmostApplication::X11FrontmostApplication(std::shared_ptr<XcbConnection> connection, DisplayName displayName)
    : m_connection(std::move(connection)), m_displayName(std::move(displayName))
{
}

void X11FrontmostApplication::internAtoms() const
{
    // Skips the requests once both atoms are known; until then every call asks again.
    if (m_activeAtom != XCB_ATOM_NONE && m_pidAtom != XCB_ATOM_NONE)
        return;
    // Asked for together, and kept once the server knows them (a window manager that starts later
    // makes them then).
    xcb_connection_t *c = m_connection->connection();
    // only_if_exists is 1, so a name that no client has created yet yields XCB_ATOM_NONE instead
    // of a new atom.
    const auto ask = [c](const char *name) { return xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name); };
    const auto activeCookie = ask("_NET_ACTIVE_WINDOW");
    const auto pidCookie = ask("_NET_WM_PID");
    auto active = own(xcb_intern_atom_reply(c, activeCookie, nullptr));
    auto pid = own(xcb_intern_atom_reply(c, pidCookie, nullptr));
    if (active)
        m_activeAtom = active->atom;
    if (pid)
        m_pidAtom = pid->atom;
}

xcb_window_t X11FrontmostApplication::activeWindow() const
{
    const xcb_atom_t active = m_activeAtom;
    if (active == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    xcb_connection_t *c = m_connection->connection();
    // A length of 1 asks for one 32-bit item, the window; the checks below make sure four bytes
    // are there to read.
    auto reply = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, m_connection->root(), active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
}

xcb_window_t X11FrontmostApplication::focusedClient() const
{
    xcb_connection_t *c = m_connection->connection();
    auto focus = own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_window_t window = focus ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
    for (int i = 0; i < maximumAncestors; ++i) {
        // The walk ends with nothing at the root, at pointer-root focus, or after eight levels;
        // for focus on a toolkit's inner child it stops at the first ancestor that carries
        // WM_CLASS.
        if (window == XCB_WINDOW_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == m_connection->root())
            return XCB_WINDOW_NONE;
        // Each step costs a class request and, when that finds no class, a tree query, each waited
        // for in turn.
        if (windowClass(window))
            return window;
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

std::optional<QString> X11FrontmostApplication::windowClass(xcb_window_t window) const
{
    xcb_connection_t *c = m_connection->connection();
    return classOf(xcb_get_property_reply(c, askClass(window), nullptr));
}

xcb_get_property_cookie_t X11FrontmostApplication::askClass(xcb_window_t window) const
{
    return xcb_get_property(m_connection->connection(), 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
}

// Takes ownership of the reply and accepts only 8-bit data. "foo\0Foo\0" gives "Foo", while a
// class part that is empty or missing, as in "foo\0", gives nothing.
std::optional<QString> X11FrontmostApplication::classOf(xcb_get_property_reply_t *answer)
{
    auto reply = own(answer);
    if (!reply || reply->format != 8)
        return std::nullopt;
    // "instance\0class\0": the class is the second string.
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    const QList<QByteArray> parts = value.split('\0');
    if (parts.size() < 2 || parts[1].isEmpty())
        return std::nullopt;
    return QString::fromUtf8(parts[1]);
}

std::optional<qint32> X11FrontmostApplication::processOf(xcb_get_property_reply_t *answer)
{
    auto reply = own(answer);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    const quint32 value = *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // Zero names no process, and values above the qint32 maximum would turn negative, so both give
    // nothing.
    if (value == 0 || value > quint32(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(value);
}

std::optional<RunningApplication> X11FrontmostApplication::current() const
{
    if (!m_connection || !m_connection->isValid())
        return std::nullopt;
    internAtoms();
    xcb_window_t window = activeWindow();
    if (window == XCB_WINDOW_NONE)
        window = focusedClient();
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    // The class and the process asked for together: one round trip.
    xcb_connection_t *c = m_connection->connection();
    const xcb_get_property_cookie_t classCookie = askClass(window);
    std::optional<xcb_get_property_cookie_t> processCookie;
    // Without the _NET_WM_PID atom no process is asked for, and the result carries none.
    if (m_pidAtom != XCB_ATOM_NONE)
        processCookie = xcb_get_property(c, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    const std::optional<QString> appClass = classOf(xcb_get_property_reply(c, classCookie, nullptr));
    const std::optional<qint32> process =
        processCookie ? processOf(xcb_get_property_reply(c, *processCookie, nullptr)) : std::nullopt;
    // The display name replaces the class only when a function is set and returns a value;
    // otherwise the name is the class itself, or nothing when there is no class.
    std::optional<QString> name = appClass;
    if (appClass && m_displayName) {
        if (std::optional<QString> shown = m_displayName(*appClass))
            name = std::move(shown);
    }
    // A result comes back even when class and process are both missing, as long as a window was
    // found.
    const RunningApplication app{process, appClass, name};
    // Replies read here may have brought events along; let the connection hand them on.
    m_connection->scheduleRead();
    return app;
}

} // namespace quorvel::x11
