/*
 * Checks X11FrontmostApplication against a private server, with Windows playing another
 * application on a connection of its own. The cases cover an active window carrying WM_CLASS and
 * _NET_WM_PID, a focused child window with no active-window property and no pid, focus on
 * PointerRoot, and a display with no server. Each test sets up properties and focus first, then
 * calls current() once.
 */
#include "PrivateXServer.h"

#include "platform/x11/X11FrontmostApplication.h"
#include "platform/x11/XcbConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace quorvel::test {
namespace {

// Another application's windows: made, named and focused through a connection of their own.
class Windows {
public:
    explicit Windows(const QByteArray &display) : m_c(xcb_connect(display.constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~Windows() { xcb_disconnect(m_c); }

    xcb_window_t make(xcb_window_t parent)
    {
        const xcb_window_t window = xcb_generate_id(m_c);
        // A parent of 0 means the root. Every window is 50 by 50 at the origin and is mapped at
        // once, which setting the input focus on it needs.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, parent ? parent : m_root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_c, window);
        return window;
    }
    void setClass(xcb_window_t window, const QByteArray &instanceAndClass)
    {
        // WM_CLASS holds the instance and then the class, each ending in NUL, so the 12-byte
        // values in the tests carry both names and both terminators.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            instanceAndClass.size(), instanceAndClass.constData());
    }
    void setPid(xcb_window_t window, quint32 pid)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    void setActive(xcb_window_t window)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                            &window);
    }
    void clearActive() { xcb_delete_property(m_c, m_root, atom("_NET_ACTIVE_WINDOW")); }
    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        // Waiting for a reply makes the server process every request sent before it, properties
        // and focus included, before the test reads them over the other connection.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        // only_if_exists is 0, so the atom is created if needed; a failed reply yields None.
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
};

class X11FrontmostApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isRunning()) << server.failure().toStdString(); }

    PrivateXServer server;
    // Members are built in declaration order, so the server is running, or has failed, before
    // either client connects to its display.
    Windows windows{server.display()};
    x11::X11FrontmostApplication frontmost{x11::XcbConnection::open(server.display())};
};

TEST_F(X11FrontmostApplicationTest, ActiveWindowNamesTheApplicationAndItsProcess)
{
    const xcb_window_t editor = windows.make(0);
    windows.setClass(editor, QByteArray("gedit\0Gedit\0", 12));
    windows.setPid(editor, 4321);
    windows.setActive(editor);
    windows.focus(editor);
    EXPECT_EQ(frontmost.current(), (RunningApplication{4321, QStringLiteral("Gedit"), QStringLiteral("Gedit")}));
}

TEST_F(X11FrontmostApplicationTest, WithoutAWindowManagerTheFocusedWindowsApplicationCounts)
{
    const xcb_window_t top = windows.make(0);
    windows.setClass(top, QByteArray("xterm\0XTerm\0", 12));
    const xcb_window_t inner = windows.make(top);
    windows.clearActive();
    windows.focus(inner);
    // No pid was set, and the focused inner window has no class of its own, so the names come from
    // its parent's class.
    EXPECT_EQ(frontmost.current(),
              (RunningApplication{std::nullopt, QStringLiteral("XTerm"), QStringLiteral("XTerm")}));
}

TEST_F(X11FrontmostApplicationTest, NothingInFrontIsNone)
{
    windows.clearActive();
    windows.focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    EXPECT_EQ(frontmost.current(), std::nullopt);
}

TEST(X11FrontmostApplicationNoServerTest, WithoutAServerNothingIsInFront)
{
    x11::X11FrontmostApplication frontmost{x11::XcbConnection::open(":9999")};
    EXPECT_EQ(frontmost.current(), std::nullopt);
}

} // namespace
} // namespace quorvel::test
