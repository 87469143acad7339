#include "WindowManager.h"

#include "platform/x11/PrivateXServer.h"
#include "ui/kit/DarkTheme.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (!manager.isRunning()) {
        std::fprintf(stderr, "the window manager did not start\n");
        return 1;
    }
    // The tray host is trayer on the test's own display: a StatusNotifier host on the user's session bus
    // must not take the icon, and no bus may be started for the test either.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus", 1);
    setenv("DISPLAY", server.display().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    quorvel::ui::applyDarkTheme();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
