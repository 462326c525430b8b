#pragma once

// For tests that start one of the suite's programs in a real window. Such a program loads the
// GL and sound drivers, which keep memory until exit and are unloaded before the leak check
// runs: their frames show only as "unknown module", so no suppression can name them, and the
// child would end with status 1 in an AddressSanitizer build. Those children run with the leak
// check off; every other check (addresses, undefined behaviour) stays on, and a normal build,
// whose tests set no sanitizer options, is left exactly as it is.
#include <cstdlib>
#include <string>

namespace kelvane::test {

/// The ASAN_OPTIONS value for a windowed child, or empty when this process has none.
inline std::string windowed_child_asan_options()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    if ( !options || !*options )
        return {};
    // A later option overrides an earlier one of the same name.
    return std::string(options) + ":detect_leaks=0";
}

/// The same as a shell assignment ending in a space, to put before a command; empty when
/// there is nothing to set.
inline std::string windowed_child_shell_assignment()
{
    const std::string options = windowed_child_asan_options();
    if ( options.empty() )
        return {};
    std::string quoted = "'";
    for ( char c : options )
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "ASAN_OPTIONS=" + quoted + "' ";
}

} // namespace kelvane::test
