#include "compat/output_guard/output_guard.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <vector>

namespace output_guard {

namespace {

bool starts_with(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The local files a name may stand for: the path left without the protocols that only wrap a
// file ("async:", "cache:") and without a "file:" prefix; none for standard input and output
// ("-", "pipe:", "fd:") and other protocols ("proto://..."). A prefixed name is that path to
// the programs that read protocols and the name as it stands to those that do not: it may be
// either.
std::vector<std::string> local_paths(const std::string& name)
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
    std::vector<std::string> paths;
    if ( path != name )
        paths.push_back(name);
    if ( path.empty() || path == "-" || starts_with(path, "pipe:") || starts_with(path, "fd:") )
        return paths;
    if ( path.find("://") != std::string::npos )
        return paths;
    paths.push_back(path);
    return paths;
}

bool same_path(const std::string& a, const std::string& b)
{
    struct stat sa = {};
    struct stat sb = {};
    if ( ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 )
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

std::size_t longest_name()
{
    return PATH_MAX - 1;
}

bool same_file(const std::string& a, const std::string& b)
{
    for ( const std::string& first : local_paths(a) )
        for ( const std::string& second : local_paths(b) )
            if ( same_path(first, second) )
                return true;
    return false;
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
