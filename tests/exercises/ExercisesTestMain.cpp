#include <gtest/gtest.h>

#include <QApplication>

#include "tests/support/ScratchEnvironment.h"

// The exercises' tests, the views' among them, in scratch folders with one application that
// ends with the program (and so frees what the font system holds).
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
