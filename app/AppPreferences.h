#pragma once

#include <string>

#include "platform/combine/Combine.h"

namespace platform {
class UserDefaults;
}

namespace nulva {

// The interface language and appearance chosen inside the program. Both setters act on
// every assignment, an unchanged value too. Main thread only.
class AppPreferences {
public:
    // Initial values as stored ("system" and "auto" when nothing is), never normalised.
    explicit AppPreferences(platform::UserDefaults& defaults);

    // Made on first use over the standard defaults (or the one a test installed).
    static AppPreferences& shared();
    static AppPreferences* setShared(AppPreferences* preferences);

    const platform::Published<std::string>& language() const { return m_language; }
    const platform::Published<std::string>& appearance() const { return m_appearance; }

    // Stores the value and posts the language change; applies no override itself.
    void setLanguage(std::string language);
    // Stores the value and applies its appearance.
    void setAppearance(std::string appearance);

private:
    platform::UserDefaults& m_defaults;
    platform::Published<std::string> m_language;
    platform::Published<std::string> m_appearance;
};

} // namespace nulva
