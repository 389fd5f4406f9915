#pragma once

#include <string>

#include <QString>

namespace nulva {

// The text of key in the interface language, looked up each time a view is built, so that a
// rebuild after a language change shows the new one.
QString localized(const char* key);
QString localized(const std::string& key);

} // namespace nulva
