/*
 * Formats a printf-style message and throws it as a FatalError. The first vsnprintf call only
 * measures and uses up its argument list, so the second writes from a copy.
 */
#include "trailcast/errors.hpp"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace trailcast {

void exit_with_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(length > 0 ? size_t(length) + 1 : 1, '\0');
    if ( length > 0 )
        std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    throw FatalError(text.data());
}

} // namespace trailcast
