/*
 * Prints the registered names on one line, separated by commas.
 */
#include "probe_registry.hpp"
#include <cstdio>

int main()
{
    std::printf("%s\n", probe::joined_names().c_str());
    return 0;
}
