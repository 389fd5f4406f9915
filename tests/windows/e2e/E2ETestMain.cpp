#include <gtest/gtest.h>

#include <QApplication>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/qt/QtRunLoop.h"
#include "tests/support/ScratchEnvironment.h"

// The settings window on the display the launcher gives it, with Qt's event loop as the main
// run loop and the program's string tables from the build tree.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    platform::QtRunLoop loop;
    platform::Bundle bundle{NULVA_TEST_RESOURCES};
    platform::Bundle::setMain(&bundle);
    const int result = RUN_ALL_TESTS();
    platform::Bundle::setMain(nullptr);
    return result;
}
