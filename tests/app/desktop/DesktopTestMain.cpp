#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/ScratchEnvironment.h"

// The cases read the session's display (screens, windows) and bus as a desktop client would.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
