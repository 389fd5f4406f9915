#pragma once

#include <string>

namespace nulva {

// One entry of the quiet-apps list, as the settings window shows it.
struct QuietApp {
    std::string bundleID;
    std::string name;
    // Icon name or file from the application's desktop entry; empty when it has none.
    std::string icon;

    const std::string& id() const { return bundleID; }
};

} // namespace nulva
