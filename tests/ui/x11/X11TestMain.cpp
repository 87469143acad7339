#include "WindowManager.h"
#include "platform/x11/PrivateXServer.h"
#include "ui/kit/DarkTheme.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The panel's tests need their own X server with a window manager, in place before the application
// connects to a display.
int main(int argc, char **argv)
{
    // Listing the tests needs no server.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            ::testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    }
    quorvel::test::PrivateXServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "no private X server: %s\n", qPrintable(server.failure()));
        return 1;
    }
    quorvel::test::WindowManager manager(server.display());
    if (!manager.isRunning()) {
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
