/*
 * Builds an exercise's text keys from its id and looks them up in the main bundle, so a changed id
 * needs changed keys there too.
 */
#include "exercises/Exercise.h"

#include "platform/foundation/Bundle.h"

namespace nulva {

std::string Exercise::titleKey() const
{
    return "exercise." + id + ".title";
}

std::string Exercise::instructionKey() const
{
    return "exercise." + id + ".instruction";
}

std::string Exercise::title() const
{
    return platform::Bundle::main().localizedString(titleKey());
}

std::string Exercise::instruction() const
{
    return platform::Bundle::main().localizedString(instructionKey());
}

} // namespace nulva
