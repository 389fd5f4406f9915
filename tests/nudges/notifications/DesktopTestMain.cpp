#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/foundation/qt/QtRunLoop.h"
#include "tests/support/ScratchEnvironment.h"

// The notification centre answers through Qt's event loop, the main run loop here.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    platform::QtRunLoop loop;
    return RUN_ALL_TESTS();
}
