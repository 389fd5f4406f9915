#pragma once

#include <string>

#include "platform/foundation/Bundle.h"
#include "ui/style/CurrentUILanguage.h"

namespace nulva {

// Sets the interface language (formatters and string tables) for one scope and puts English
// back.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const std::string& code)
    {
        setCurrentUILanguageCode(code);
        platform::Bundle::main().setLanguage(code);
    }
    ~InterfaceLanguage()
    {
        setCurrentUILanguageCode("en");
        platform::Bundle::main().setLanguage("en");
    }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

} // namespace nulva
