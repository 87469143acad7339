/*
 * Starts openbox on the given X display for the UI tests and stops it when the object is
 * destroyed. The constructor spawns it with its output silenced and DISPLAY set to that display,
 * then polls over xcb with one 15-second deadline. It waits first for the _NET_SUPPORTING_WM_CHECK
 * announcement and then for a probe window to get WM_STATE. m_running is set true only when both
 * checks pass. The destructor sends SIGTERM and reaps the process.
 */
#include "WindowManager.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace quorvel::test {

namespace {

// Only guards against a window manager that never comes up.
constexpr int startLimitMs = 15000;

// Asks for one 32-bit window value of _NET_SUPPORTING_WM_CHECK on the root. It returns true when
// exactly 4 bytes come back, one window id; when the property is missing the length is 0. Replies
// are freed with free.
bool announced(xcb_connection_t *connection, xcb_window_t root)
{
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom)
        return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection, xcb_get_property(connection, false, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    return property && xcb_get_property_value_length(property.get()) == 4;
}

// Each round creates and maps a new 10 x 10 window and checks for WM_STATE up to 15 times, 20 ms
// apart (about 300 ms). It then destroys the probe and tries a new one until one is managed or the
// deadline passes.
bool managesNewWindows(xcb_connection_t *connection, xcb_window_t root, const QDeadlineTimer &deadline)
{
    const char name[] = "WM_STATE";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> wmState(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, sizeof name - 1, name), nullptr),
        &std::free);
    if (!wmState)
        return false;
    while (!deadline.hasExpired()) {
        const xcb_window_t probe = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(connection, probe);
        xcb_flush(connection);
        bool managed = false;
        for (int i = 0; i < 15 && !managed; ++i) {
            QThread::msleep(20);
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
                xcb_get_property_reply(
                    connection, xcb_get_property(connection, 0, probe, wmState->atom, wmState->atom, 0, 1), nullptr),
                &std::free);
            managed = state && xcb_get_property_value_length(state.get()) > 0;
        }
        xcb_destroy_window(connection, probe);
        xcb_flush(connection);
        if (managed)
            return true;
    }
    return false;
}

} // namespace

WindowManager::WindowManager(const QByteArray &display)
{
    std::vector<std::string> environment;
    // Copies every variable except DISPLAY (8 characters with the "="), then appends the given
    // display, so the child sees exactly one DISPLAY.
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("DISPLAY=" + display.toStdString());
    std::vector<char *> envp;
    // envp points into the strings in environment, which must stay alive until posix_spawnp has
    // returned.
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "openbox";
    std::vector<char *> argv{program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawnp searches PATH for openbox; stdout and stderr were redirected to /dev/null by
    // the file actions.
    const int spawned = posix_spawnp(&m_pid, "openbox", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // -1 makes the destructor skip kill and waitpid, since there is no child.
        m_pid = -1;
        return;
    }

    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Polling the server for the announcement: there is no event to wait on before the manager exists.
    QDeadlineTimer deadline(startLimitMs);
    // m_running holds the latest check, so when the deadline passes first it stays false and the
    // probe step is skipped.
    while (!(m_running = announced(connection, root)) && !deadline.hasExpired())
        QThread::msleep(20);
    // It announces itself before it manages new windows, and a window mapped in between is never managed:
    // it counts as running once a probe window gets its WM_STATE.
    if (m_running)
        m_running = managesNewWindows(connection, root, deadline);
    xcb_disconnect(connection);
}

WindowManager::~WindowManager()
{
    // No child was started, so there is nothing to stop.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Retries waitpid when a signal interrupts it, so the child is reaped before the object is
    // gone.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace quorvel::test
