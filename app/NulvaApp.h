#pragma once

#include <functional>

#include "services/Quorvale.h"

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
    // The library's options for config: the updater only with an update feed to read, as a
    // build without one gets its updates with the system's packages or the project's source.
    static ravozozerir::Quorvale::BootstrapOptions bootstrapOptions(const ravozozerir::AppConfig& config);
};

} // namespace nulva
