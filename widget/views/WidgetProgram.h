#pragma once

namespace nulva {

// The `nulva-widget` program: the desktop widget in its window, or one entry drawn into a PNG.
// Exit status 0, 1 when the PNG could not be written, 2 for bad arguments.
int runWidget(int argc, char** argv);

} // namespace nulva
