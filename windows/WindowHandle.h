#pragma once

#include <memory>
#include <string>

namespace platform {
class WindowPort;
}

namespace nulva {

// What a window's owner holds of the window it shows: the settings and the first-run windows alike.
class WindowHandle {
public:
    virtual ~WindowHandle() = default;
    virtual std::shared_ptr<platform::WindowPort> port() = 0;
    virtual void setTitle(const std::string& title) = 0;
    // Closes it the way its close button does (the owner then hears willClose).
    virtual void close() = 0;
};

} // namespace nulva
