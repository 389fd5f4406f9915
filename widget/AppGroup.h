#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace nulva {

inline constexpr const char* builtInAppGroupIdentifier = "QZ7WM4RT2N.studio.quorvale.Nulva";
inline constexpr const char* appGroupInfoKey = "QuorvaleAppGroup";

// The app-group identifier the program and its widget share: the running bundle's
// "QuorvaleAppGroup" when it is a non-empty string, else the built-in one. Looked up once
// per process, each program against its own bundle; both link this one lookup.
const std::string& appGroupIdentifier();

// The rule itself, for a given information dictionary (null: none).
std::string appGroupIdentifier(const nlohmann::json& info);

} // namespace nulva
