#pragma once

namespace ravozozerir {

// Turns SIGTERM into the application's ordinary quit: each signal becomes one terminate
// request on the main run loop (platform::AppPort::terminate), so the should-terminate
// handling runs. The handler only writes a byte to a pipe, which the main run loop watches.
// The disposition is a handler, never SIG_IGN: Linux drops an ignored
// signal unless every thread blocks it, and the library's threads already run by now.
namespace TerminationSignal {

// Installs the SIGTERM handling once; a later call only watches the pipe again, on the
// current main loop. Main thread.
void install();
// Sends another signal (the shell's SIGINT) through the same pipe; installs first if needed.
void route(int signal);
bool isInstalled();
// Ends the requests once the run loop has finished: the pipe is no longer watched and a
// signal from now on is absorbed (the quit is done), so one that comes as the program ends
// never reaches a loop that is gone. install() starts them again. Main thread.
void stop();

} // namespace TerminationSignal

} // namespace ravozozerir
