#pragma once
// The trailcast program: writes the GPS track of a camera recording as a GPX file.

namespace trailcast {

// Runs the program on its command line; returns the process status (0 or -1).
int run(int argc, const char* const* argv);

} // namespace trailcast
