/*
 * Brings up a private desktop: the PrivateXServer member starts an X server, and the constructor
 * points DISPLAY and XDG_RUNTIME_DIR at it and at a temporary folder, then starts a forked session
 * dbus-daemon whose address and pid it reads back through a pipe. startWindowManager later starts
 * openbox and waits until it manages windows; the destructor stops openbox and the bus. The
 * desktop built last is reachable through current().
 */
#include "TestDesktop.h"

#include "support/EventLoop.h"

#include <QFile>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvel::test {

namespace {

// Set by the constructor even when setup fails, and cleared by the destructor.
TestDesktop *currentDesktop = nullptr;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // The unique_ptr frees the xcb reply on every path out.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, strlen(name), name), nullptr), &std::free);
    return reply ? reply->atom : XCB_NONE;
}

// Whether the window manager manages new windows yet: it announces itself before it is ready, and a
// window mapped in between is never managed. So a probe window is mapped until it gets a WM_STATE.
bool windowManagerManages()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t wmState = atom(connection, "WM_STATE");
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection, probe);
    xcb_flush(connection);
    // Polls the probe's WM_STATE for 300 ms; the runUntil in startWindowManager repeats the whole
    // probe with a fresh window until one is managed.
    const bool managed = runUntil(
        [&] {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
                xcb_get_property_reply(connection, xcb_get_property(connection, 0, probe, wmState, wmState, 0, 1),
                                       nullptr),
                &std::free);
            return state && xcb_get_property_value_length(state.get()) > 0;
        },
        std::chrono::milliseconds(300));
    xcb_destroy_window(connection, probe);
    xcb_disconnect(connection);
    return managed;
}

} // namespace

TestDesktop::TestDesktop()
{
    // Set first, so a desktop whose setup failed can still be found and its failure read.
    currentDesktop = this;
    if (!m_server.isRunning() || !m_runtime.isValid())
        return;
    // Set before dbus-daemon starts, so the bus and the services it launches inherit this display
    // and runtime folder.
    qputenv("DISPLAY", m_server.display());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    // With --fork the daemon detaches and the pipe's command returns; it writes the address line
    // and then the pid line to standard output.
    FILE *bus = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!bus)
        return;
    char address[512] = {};
    char pid[32] = {};
    // Both lines must arrive; otherwise m_busPid stays -1 and isRunning gives false.
    const bool read = fgets(address, sizeof address, bus) && fgets(pid, sizeof pid, bus);
    pclose(bus);
    if (!read)
        return;
    // trimmed drops the newline fgets kept.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(address).trimmed());
    m_busPid = QByteArray(pid).trimmed().toLongLong();
}

TestDesktop::~TestDesktop()
{
    if (m_windowManager) {
        // Waits up to 5 seconds for openbox to end.
        m_windowManager->terminate();
        m_windowManager->waitForFinished(5000);
    }
    // The forked daemon is no child of this process, so it is stopped by the pid it printed.
    if (m_busPid > 0)
        ::kill(pid_t(m_busPid), SIGTERM);
    currentDesktop = nullptr;
}

QString TestDesktop::failure() const
{
    // Anything other than the server failing, an invalid runtime folder included, is reported as
    // the bus.
    if (!m_server.isRunning())
        return m_server.failure();
    return QStringLiteral("the session bus did not start");
}

bool TestDesktop::startWindowManager()
{
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->start(QStringLiteral("openbox"), {});
    // Started means little on its own: the window manager counts as running only once a probe
    // window gets managed, within runUntil's default time.
    return m_windowManager->waitForStarted() && runUntil(windowManagerManages);
}

TestDesktop *TestDesktop::current()
{
    return currentDesktop;
}

} // namespace quorvel::test
