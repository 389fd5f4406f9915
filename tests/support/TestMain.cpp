#include <gtest/gtest.h>

#include "tests/support/ScratchEnvironment.h"

// The main of the test programs that need no application object.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
