#include "compat/output_guard/output_guard.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>

namespace output_guard {

namespace {

bool starts_with(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The local path a name stands for: without the protocols that only wrap a file ("async:",
// "cache:") and without a "file:" prefix. Empty for standard input and output ("-", "pipe:",
// "fd:") and for other protocols ("proto://...").
std::string local_path(const std::string& name)
{
    std::size_t start = 0;
    for ( bool wrapped = true; wrapped; )
    {
        wrapped = false;
        for ( const char* wrapper : {"async:", "cache:"} )
            if ( name.compare(start, std::char_traits<char>::length(wrapper), wrapper) == 0 )
            {
                start += std::char_traits<char>::length(wrapper);
                wrapped = true;
            }
    }
    std::string path = name.substr(start);
    if ( starts_with(path, "file:") )
        path.erase(0, 5);
    if ( path.empty() || path == "-" || starts_with(path, "pipe:") || starts_with(path, "fd:") )
        return {};
    if ( path.find("://") != std::string::npos )
        return {};
    return path;
}

} // namespace

std::size_t longest_name()
{
    return PATH_MAX - 1;
}

bool same_file(const std::string& a, const std::string& b)
{
    std::string first = local_path(a);
    std::string second = local_path(b);
    if ( first.empty() || second.empty() )
        return false;
    struct stat sa = {};
    struct stat sb = {};
    if ( ::stat(first.c_str(), &sa) != 0 || ::stat(second.c_str(), &sb) != 0 )
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int matched_input(const std::string& output, const std::vector<std::string>& inputs)
{
    for ( std::size_t i = 0; i < inputs.size(); i++ )
    {
        if ( same_file(output, inputs[i]) )
            return static_cast<int>(i);
    }
    return -1;
}

std::string refusal(const std::string& what, const std::string& output,
                    const std::vector<std::string>& inputs, std::size_t longest)
{
    std::size_t limit = std::min(longest, longest_name());
    if ( output.size() > limit )
        return what + " name is too long (more than " + std::to_string(limit) +
               " bytes): nothing written";
    int i = matched_input(output, inputs);
    if ( i >= 0 )
        return what + " '" + output + "' is the input '" + inputs[static_cast<std::size_t>(i)] +
               "': not written over it";
    return {};
}

} // namespace output_guard
