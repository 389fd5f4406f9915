#pragma once

namespace nulva {

// Tells assistive technology that widgets of the class named (as its meta-object names it,
// "nulva::AngleDial") show nothing to read: pictures whose meaning the surrounding texts
// carry. Main thread only; naming a class twice is harmless.
void hideFromAccessibility(const char* className);

} // namespace nulva
