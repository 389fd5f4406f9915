/*
 * Looks texts up in the main bundle and returns them as QString; both overloads share one lookup.
 */
#include "windows/views/Localized.h"

#include "platform/foundation/Bundle.h"

namespace nulva {

QString localized(const char* key)
{
    return localized(std::string(key));
}

QString localized(const std::string& key)
{
    return QString::fromStdString(platform::Bundle::main().localizedString(key));
}

} // namespace nulva
