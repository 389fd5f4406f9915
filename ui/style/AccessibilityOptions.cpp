/*
 * Holds the one shared set of options, created on first use.
 */
#include "ui/style/AccessibilityOptions.h"

namespace nulva {

AccessibilityOptions& AccessibilityOptions::shared()
{
    static AccessibilityOptions options;
    return options;
}

} // namespace nulva
