#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Header fields in arrival order; names compare without regard to ASCII case.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

bool headerNameEquals(std::string_view a, std::string_view b);
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);
// Removes every field of that name, then appends name: value.
void replaceHeader(HttpHeaders& headers, std::string_view name, std::string value);

} // namespace platform
