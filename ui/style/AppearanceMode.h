#pragma once

namespace nulva {

// How the program's windows look: following the system, or fixed light or dark.
enum class AppearanceMode {
    automatic,
    light,
    dark,
};

// The mode the appearance step last applied (automatic before the first); windows built
// later read it.
AppearanceMode appliedAppearanceMode();
void setAppliedAppearanceMode(AppearanceMode mode);

// The desktop's own preference (false, light, when it cannot be told).
bool systemAppearanceIsDark();
void setSystemAppearanceIsDark(bool dark);

// Dark when the applied mode is dark, or automatic while the system prefers dark.
bool effectiveAppearanceIsDark();

} // namespace nulva
