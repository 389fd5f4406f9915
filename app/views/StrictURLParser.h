#pragma once

#include <optional>
#include <string>

#include "app/AppURLRouter.h"

namespace nulva {

// A URL string read in QUrl's strict mode: nullopt when it is not a valid URL; the scheme
// is absent for a relative reference.
std::optional<URLReference> parseURLStrict(const std::string& text);

} // namespace nulva
