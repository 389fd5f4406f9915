/*
 * Hands out recording windows while keeping a share in them for the test, and builds simple
 * screens.
 */
#include "tests/nudges/VeilFakes.h"

#include <algorithm>


namespace nulva::test {

std::shared_ptr<VeilWindowPort> RecordingVeilWindows::makeWindow(const platform::ScreenInfo& screen)
{
    auto window = std::make_shared<RecordingVeilWindow>(screen);
    made.push_back(window);
    return window;
}

std::size_t RecordingVeilWindows::shownCount() const
{
    // A window never ordered to the front counts as well.
    return std::count_if(made.begin(), made.end(), [](const auto& window) { return window->outs == 0; });
}

platform::ScreenInfo screenAt(double x, double width, double height)
{
    // One frame serves for both rectangles.
    const platform::Rect frame{x, 0, width, height};
    return platform::ScreenInfo{frame, frame};
}

} // namespace nulva::test
