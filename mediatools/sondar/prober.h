// The entry point of the sondar program.
#pragma once

namespace sondar {

// Runs the prober on a command line; returns the process exit status (1 after any failure).
int prober_main(int argc, char** argv);

} // namespace sondar
