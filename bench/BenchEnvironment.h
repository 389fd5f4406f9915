#pragma once

#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"

namespace nulva::bench {

// The generated model from the build tree, and virtual time.
struct Environment {
    platform::Bundle bundle{NULVA_BENCH_RESOURCES};
    platform::Bundle* previous = platform::Bundle::setMain(&bundle);
    platform::VirtualRunLoop loop;
    ~Environment() { platform::Bundle::setMain(previous); }
};

} // namespace nulva::bench
