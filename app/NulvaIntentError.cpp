/*
 * Turns an intent's failure kind into a string key and looks that key up in the main bundle at
 * every call.
 */
#include "app/NulvaIntentError.h"

#include "platform/foundation/Bundle.h"

namespace nulva {

const char* NulvaIntentError::messageKey() const
{
    switch (m_kind) {
    case Kind::locked:
        return "intents.error.locked";
    case Kind::noAirPods:
        return "intents.error.noAirPods";
    }
    return "intents.error.locked";
}

std::string NulvaIntentError::localizedMessage() const
{
    return platform::Bundle::main().localizedString(messageKey());
}

} // namespace nulva
