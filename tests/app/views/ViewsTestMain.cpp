#include <gtest/gtest.h>

#include <QApplication>

#include "platform/foundation/qt/QtRunLoop.h"
#include "tests/support/ScratchEnvironment.h"

// The shell's Qt side needs an application object, with Qt's event loop as the main run loop.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    platform::QtRunLoop loop;
    return RUN_ALL_TESTS();
}
