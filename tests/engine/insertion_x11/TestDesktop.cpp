#include "TestDesktop.h"

#include "support/EventLoop.h"

#include <QFile>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvel::test {

namespace {

TestDesktop *currentDesktop = nullptr;

// Whether a window manager has said so on the root window (_NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    bool runs = false;
    if (!xcb_connection_has_error(connection)) {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, strlen(name), name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (atom && atom->atom != XCB_NONE) {
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            runs = property && xcb_get_property_value_length(property) > 0;
            free(property);
        }
        free(atom);
    }
    xcb_disconnect(connection);
    return runs;
}

} // namespace

TestDesktop::TestDesktop()
{
    currentDesktop = this;
    if (!m_server.isRunning() || !m_runtime.isValid())
        return;
    qputenv("DISPLAY", m_server.display());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    FILE *bus = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!bus)
        return;
    char address[512] = {};
    char pid[32] = {};
    const bool read = fgets(address, sizeof address, bus) && fgets(pid, sizeof pid, bus);
    pclose(bus);
    if (!read)
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(address).trimmed());
    m_busPid = QByteArray(pid).trimmed().toLongLong();
}

TestDesktop::~TestDesktop()
{
    if (m_windowManager) {
        m_windowManager->terminate();
        m_windowManager->waitForFinished(5000);
    }
    if (m_busPid > 0)
        ::kill(pid_t(m_busPid), SIGTERM);
    currentDesktop = nullptr;
}

QString TestDesktop::failure() const
{
    if (!m_server.isRunning())
        return m_server.failure();
    return QStringLiteral("the session bus did not start");
}

bool TestDesktop::startWindowManager()
{
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->start(QStringLiteral("openbox"), {});
    return m_windowManager->waitForStarted() && runUntil(windowManagerRuns);
}

TestDesktop *TestDesktop::current()
{
    return currentDesktop;
}

} // namespace quorvel::test
