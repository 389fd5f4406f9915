#pragma once

#include <string_view>

namespace nulva {

enum class MotionAuthorization {
    notDetermined,
    denied,
    restricted,
    authorized,
};

// The platform's raw status orders restricted (1) before denied (2): mapped by name.
MotionAuthorization motionAuthorizationFromRawStatus(int raw);
// The case name, as logged.
std::string_view toString(MotionAuthorization authorization);

} // namespace nulva
