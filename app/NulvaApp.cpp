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
        const ravozozerir::AppConfig config(slug, supportEmail);
        if (bootstrap)
            bootstrap(config);
        else
            ravozozerir::Quorvale::bootstrap(config, ravozozerir::Quorvale::BootstrapOptions::standard());
    }
}

} // namespace nulva
