#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/ScratchEnvironment.h"

// The host serves the session bus and reads the X display, so it is a GUI client itself.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
