#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/ScratchEnvironment.h"

// The programs under test are driven through QProcess and the session bus.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
