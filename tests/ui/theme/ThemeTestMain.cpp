#include <gtest/gtest.h>

#include <QApplication>

// Fonts, painting and widgets need an application object.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
