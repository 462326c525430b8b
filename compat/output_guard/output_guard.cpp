#include "compat/output_guard/output_guard.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace output_guard {

std::string real_path(const std::string& name)
{
    char* real = ::realpath(name.c_str(), nullptr);
    if ( !real )
        return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
}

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

// The real path of name's folder and name's last part, or empty when the folder cannot be
// resolved. A link as the last part leads to its file where that is there.
std::string destination(const std::string& name)
{
    if ( std::string resolved = real_path(name); !resolved.empty() )
        return resolved;
    std::size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : name.substr(0, slash);
    std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if ( last.empty() || last == "." || last == ".." )
        return {};
    std::string resolved = real_path(folder);
    if ( resolved.empty() )
        return {};
    return (resolved == "/" ? "" : resolved) + "/" + last;
}

// Whether a written file at path could take another's place: a regular file or none yet.
bool takes_a_place(const std::string& path)
{
    struct stat info = {};
    if ( ::stat(path.c_str(), &info) != 0 )
        return path.rfind("/dev/", 0) != 0 && path.rfind("/proc/", 0) != 0;
    return S_ISREG(info.st_mode);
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

bool same_destination(const std::string& a, const std::string& b)
{
    for ( const std::string& first : local_paths(a) )
        for ( const std::string& second : local_paths(b) )
        {
            if ( !takes_a_place(first) || !takes_a_place(second) )
                continue;
            if ( same_path(first, second) )
                return true;
            const std::string place = destination(first);
            if ( !place.empty() && place == destination(second) )
                return true;
        }
    return false;
}

std::string written_twice(const std::string& what, const std::string& output,
                          const std::string& earlier_what, const std::string& earlier)
{
    if ( !same_destination(output, earlier) )
        return {};
    std::string kind = earlier_what;
    if ( !kind.empty() && kind[0] >= 'A' && kind[0] <= 'Z' )
        kind[0] = static_cast<char>(kind[0] - 'A' + 'a');
    return what + " '" + output + "' is also the " + kind + " '" + earlier +
           "' of this run: not written twice";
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
