#pragma once

#include <functional>

namespace ravozozerir {
struct AppConfig;
}

namespace nulva {

// The program's entry type: launch step 1, before the delegate's steps.
class NulvaApp {
public:
    static constexpr const char* slug = "nulva";
    static constexpr const char* supportEmail = "support@quorvale.studio";

    // The library bootstrap (the library's own unless given).
    using Bootstrap = std::function<void(const ravozozerir::AppConfig&)>;

    // Drops a stored "AppleLanguages", applies the stored interface language, then hands
    // the library its configuration with crash reporter, updater and telemetry on.
    static void init(const Bootstrap& bootstrap = {});
};

} // namespace nulva
