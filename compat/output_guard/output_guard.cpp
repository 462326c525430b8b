#include "compat/output_guard/output_guard.h"

#include <climits>
#include <sys/stat.h>
#include <vector>

namespace output_guard {

namespace {

// The local files a name may stand for: none for standard input and output ("-", "pipe:")
// and other protocols ("proto://..."). A "file:" name is its path to the programs that read
// protocols and the name as it stands to those that do not: it may be either.
std::vector<std::string> local_paths(const std::string& name)
{
    std::vector<std::string> paths;
    const bool file_prefix = name.rfind("file:", 0) == 0;
    std::string path = file_prefix ? name.substr(5) : name;
    if ( file_prefix )
        paths.push_back(name);
    if ( path.empty() || path == "-" || path.rfind("pipe:", 0) == 0 )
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

std::string refusal(const std::string& what, const std::string& output,
                    const std::vector<std::string>& inputs)
{
    if ( output.size() > longest_name() )
        return what + " name is too long (more than " + std::to_string(longest_name()) +
               " bytes): nothing written";
    for ( const std::string& input : inputs )
    {
        if ( same_file(output, input) )
            return what + " '" + output + "' is the input '" + input +
                   "': not written over it";
    }
    return {};
}

} // namespace output_guard
