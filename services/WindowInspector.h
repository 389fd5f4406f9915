#pragma once

namespace ravozozerir {

// Looks at the application's own windows. The window layer implements it and the
// application injects it (see ReviewPrompt::setWindowInspector).
class WindowInspector {
public:
    virtual ~WindowInspector() = default;
    // Any window visible, at the normal level and with a title bar.
    virtual bool hasVisibleTitledWindow() const = 0;
};

} // namespace ravozozerir
