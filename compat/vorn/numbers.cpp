#include "numbers.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace vorn {

bool whole_number_within(const std::string& text, int64_t least, int64_t most, int64_t& value)
{
    if ( text.empty() )
        return false;
    // Read as get_int reads a property, so that every value it would take is taken here.
    char* end = nullptr;
    errno = 0;
    double number = std::strtod(text.c_str(), &end);
    if ( errno == ERANGE || *end != '\0' || end == text.c_str() || !std::isfinite(number) ||
         number != std::floor(number) || number < double(least) || number > double(most) )
        return false;
    value = int64_t(number);
    return true;
}

bool classic_number(const std::string& text, double& value)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    value = 0;
    return (in >> value) && in.peek() == std::char_traits<char>::eof();
}

bool number_within(const std::string& text, double least, double most, double& value)
{
    double number = 0;
    if ( !classic_number(text, number) || !std::isfinite(number) || number < least ||
         number > most )
        return false;
    value = number;
    return true;
}

bool switch_value(const std::string& text, bool& on)
{
    int64_t number = 0;
    if ( whole_number_within(text, INT64_MIN / 2, INT64_MAX / 2, number) )
    {
        on = number != 0;
        return true;
    }
    std::string word = text;
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for ( const char* yes : {"yes", "true", "on"} )
        if ( word == yes )
            return on = true;
    for ( const char* no : {"no", "false", "off"} )
        if ( word == no )
        {
            on = false;
            return true;
        }
    return false;
}

bool switched_on(const std::string& text)
{
    bool on = false;
    return switch_value(text, on) && on;
}

bool frame_rate_fits(int64_t num, int64_t den)
{
    // Sample counts are worked out as frame * 48000 * den / num in 64 bits, for every frame a
    // track can hold; a rate below one frame a second makes frames of minutes of sound.
    return den >= 1 && den <= kMaxFrameRateDen && num >= den && num <= kMaxFrameRate * den;
}

} // namespace vorn
