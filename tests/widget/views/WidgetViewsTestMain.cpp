#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/qt/QtRunLoop.h"
#include "tests/support/ScratchEnvironment.h"

// The widget's views draw offscreen (or on the display or bus the launcher started), with Qt's
// event loop as the main run loop and the widget's own bundle, in English.
int main(int argc, char** argv)
{
    nulva::test::ScratchEnvironment scratch;
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication application(argc, argv);
    platform::QtRunLoop loop;
    platform::Bundle bundle(NULVA_WIDGET_TEST_RESOURCES);
    platform::Bundle::setMain(&bundle);
    return RUN_ALL_TESTS();
}
