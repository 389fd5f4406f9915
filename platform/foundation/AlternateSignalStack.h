#pragma once

namespace platform {

// Gives the calling thread a signal stack of its own, once per thread, so that a fatal
// signal raised by a stack overflow can still run its handler. A stack that is already in
// place (a sanitizer's, say) is kept when it is large enough.
bool ensureAlternateSignalStack();

} // namespace platform
