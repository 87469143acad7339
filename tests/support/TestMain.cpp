#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test executable gets a Qt application object so that event loops, timers and sockets work.
// An executable that needs a GUI application defines QUORVEL_TEST_GUI_MAIN in its own main instead.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
