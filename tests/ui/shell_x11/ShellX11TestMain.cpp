#include "WindowManager.h"

#include "platform/x11/PrivateXServer.h"
#include "ui/kit/DarkTheme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The window manager announces itself before it manages new windows, and a window mapped in between
// is never managed: a probe window is mapped until it gets a WM_STATE.
bool windowManagerManages(const QByteArray &display)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const char name[] = "WM_STATE";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> wmState(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, sizeof name - 1, name), nullptr),
        &std::free);
    bool managed = false;
    QDeadlineTimer deadline(15000);
    while (wmState && !managed && !deadline.hasExpired()) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_window_t probe = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(connection, probe);
        xcb_flush(connection);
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
    }
    xcb_disconnect(connection);
    return managed;
}

} // namespace

// The shell's tests need their own X server, large enough for a panel with its settings and a tray
// along the top, with a window manager that manages windows, in place before the application connects.
int main(int argc, char **argv)
{
    // Listing the tests needs no server.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    quorvel::test::PrivateXServer server(
        {QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")});
    if (!server.isRunning()) {
        std::fprintf(stderr, "no private X server: %s\n", qPrintable(server.failure()));
        return 1;
    }
    quorvel::test::WindowManager manager(server.display());
    if (!manager.isRunning() || !windowManagerManages(server.display())) {
        std::fprintf(stderr, "the window manager did not start\n");
        return 1;
    }
    setenv("DISPLAY", server.display().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    quorvel::ui::applyDarkTheme();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
