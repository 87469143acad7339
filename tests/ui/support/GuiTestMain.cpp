#include "ui/kit/DarkTheme.h"

#include <QApplication>

#include <gtest/gtest.h>

// The interface tests need a QApplication with the application's own look, so that fonts, palette and
// style are the ones the user sees.
// They are drawn offscreen, also when CTest lists them without the test's environment.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quorvel::ui::applyDarkTheme();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
