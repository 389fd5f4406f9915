#pragma once

#include <span>

namespace nulva {

// The five shortcuts the program offers, in order: a phrase (its literal, then the
// program's name), a short title, a symbol, and the intent command that runs it. The
// desktop entry carries them as its actions.
class NulvaShortcuts {
public:
    struct Shortcut {
        // The desktop entry's action name.
        const char* action;
        const char* phraseLiteral;
        const char* shortTitleKey;
        const char* symbol;
        // The arguments after "nulva intent".
        const char* command;
    };

    static constexpr const char* applicationName = "Nulva";

    static std::span<const Shortcut> shortcuts();
};

} // namespace nulva
