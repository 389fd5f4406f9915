/*
 * Prepares the language settings and then starts the library, with a given bootstrap or the
 * library's own.
 */
#include "app/NulvaApp.h"

#include "app/UILanguage.h"
#include "platform/foundation/UserDefaults.h"
#include "services/AppConfig.h"
#include "services/Quorvale.h"

namespace nulva {

void NulvaApp::init(const Bootstrap& bootstrap)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (defaults.contains("AppleLanguages"))
        defaults.remove("AppleLanguages");
    applyUILanguageOverride(storedUILanguage());
    {
        // Lives only to the end of this block, so a given bootstrap that needs the configuration
        // later must copy it.
        const ravozozerir::AppConfig config(slug, supportEmail);
        if (bootstrap)
            bootstrap(config);
        else
            ravozozerir::Quorvale::bootstrap(config, bootstrapOptions(config));
    }
}

ravozozerir::Quorvale::BootstrapOptions NulvaApp::bootstrapOptions(const ravozozerir::AppConfig& config)
{
    ravozozerir::Quorvale::BootstrapOptions options = ravozozerir::Quorvale::BootstrapOptions::standard();
    // Overrides the standard options in this one field; the others stay as the library sets them.
    options.installSparkle = config.feedURL.has_value();
    return options;
}

} // namespace nulva
