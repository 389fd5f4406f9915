#pragma once

#include <QString>

namespace nulva::test {

// The program's text for key, as the views look it up in the main bundle (the build tree's
// string tables under the view tests' main).
QString L(const char* key);

} // namespace nulva::test
