/*
 * Runs the view tests under a QApplication, with the test resources set as the main bundle that
 * the text lookup reads.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/foundation/Bundle.h"
#include "tests/support/ScratchEnvironment.h"
#include "tests/support/qt/Localized.h"

QString nulva::test::L(const char* key)
{
    return QString::fromStdString(platform::Bundle::main().localizedString(key));
}

// Views offscreen, with the program's own string tables from the build tree.
int main(int argc, char** argv)
{
    // Stands before QApplication, which picks its platform plugin from the environment when
    // constructed.
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    platform::Bundle bundle{NULVA_TEST_RESOURCES};
    platform::Bundle::setMain(&bundle);
    const int result = RUN_ALL_TESTS();
    // The bundle is a local, so the main pointer is cleared before it dies.
    platform::Bundle::setMain(nullptr);
    return result;
}
