#include "TestDesktop.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

// The tests run on a desktop of their own; listing them needs none.
int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    std::unique_ptr<quorvel::test::TestDesktop> desktop;
    if (!listing) {
        desktop = std::make_unique<quorvel::test::TestDesktop>();
        if (!desktop->isRunning()) {
            std::fprintf(stderr, "No test desktop: %s\n", qPrintable(desktop->failure()));
            return 1;
        }
    }
    qputenv("QT_QPA_PLATFORM", listing ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    if (desktop && !desktop->startWindowManager()) {
        std::fprintf(stderr, "No window manager on the test desktop\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A keychain thread of this process may still hold a connection to the desktop's session bus, and
    // GLib raises SIGTERM in a process whose bus connection closes: the bus ends with the desktop below,
    // after every test has reported.
    std::signal(SIGTERM, SIG_IGN);
    return result;
}
