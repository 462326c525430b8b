#pragma once
// Fatal errors of trailcast: the message goes to standard error and the program ends
// with status -1. They travel as an exception so that the entry can remove a partly
// written output file first.

#include <stdexcept>
#include <string>

namespace trailcast {

class FatalError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Formats the message (printf style) and ends the run with it.
[[noreturn]] void exit_with_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace trailcast
