/*
 * Pairs a closure that reads the language with one that subscribes to its changes; both borrow
 * shell, which must outlive them.
 */
#include "windows/views/WindowLanguage.h"

#include "windows/WindowShell.h"

namespace nulva {

NulvaLocalizedRoot::Language windowLanguage(WindowShell& shell)
{
    return {[&shell] { return shell.applyStoredUILanguage(); },
            [&shell](std::function<void()> handler) { return shell.observeLanguageChange(std::move(handler)); }};
}

} // namespace nulva
