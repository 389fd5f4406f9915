#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/ScratchEnvironment.h"

// Fonts, painting and widgets need an application object.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
