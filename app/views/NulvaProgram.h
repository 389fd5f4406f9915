#pragma once

namespace nulva {

// The whole program behind main: the command line, the intent client, the single instance
// and its hand-off, the platform's stand-ins, the composition root's backends and the
// application's life cycle on Qt's event loop. Returns the exit status.
int runNulva(int argc, char** argv);

} // namespace nulva
