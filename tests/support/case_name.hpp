#pragma once

// Names for the cases of a table test, made from the case's place in the table and the text
// it reads: ctest lists "Suite/Test.Case/3_rgba_0_127_0_2" rather than the case's bytes, the
// same from one build to the next, so that `ctest -R` can pick one. The place keeps apart
// texts that differ only in punctuation.
#include <cctype>
#include <string>
#include <string_view>

namespace kelvane::test {

/// The place, then the letters and digits of text, every other run of characters made one
/// underscore.
inline std::string case_name(std::size_t index, std::string_view text, std::size_t max_length = 60)
{
    std::string name = std::to_string(index) + '_';
    const std::size_t start = name.size();
    for ( std::size_t i = 0; i < text.size() && name.size() < max_length; i++ )
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ( std::isalnum(c) )
            name += char(c);
        else if ( name.back() != '_' )
            name += '_';
    }
    while ( name.size() > start && name.back() == '_' )
        name.pop_back();
    return name.size() > start ? name : name + "empty";
}

} // namespace kelvane::test
