#include <array>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "tools/head-previews/HeadPreviewSet.h"

namespace nulva {
namespace {

// The committed previews are made from this set: every picture holds a figure on its
// background, at the size it is meant for.
TEST(HeadPreviews, EveryPresetShowsTheFigure)
{
    test::ScopedBundle bundle(test::buildResources());
    const auto previews = renderHeadPreviews();
    ASSERT_GE(previews.size(), 22u);
    for (const auto& preview : previews) {
        SCOPED_TRACE(preview.name);
        const auto& image = preview.image;
        const bool menuBar = preview.name.rfind("menubar", 0) == 0;
        ASSERT_EQ(image.width(), menuBar ? 84 : 328);
        ASSERT_EQ(image.height(), menuBar ? 84 : 256);
        const auto corner = image.pixel(0, 0);
        EXPECT_EQ(corner[3], 255) << "an opaque background";
        int figure = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const auto p = image.pixel(x, y);
                figure += std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) + std::abs(p[2] - corner[2]) > 40;
            }
        }
        EXPECT_GT(figure, image.width() * image.height() / 6);
    }
}

} // namespace
} // namespace nulva
