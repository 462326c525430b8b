/*
 * Validates UTF-8, makes paths absolute or long-form, and asks the system about links, the
 * environment and the running program. is_valid_utf8 is the gate for environment_utf8 and
 * open_utf8, which turn down bad text before using it further. full_path_name puts the current
 * directory in front of a relative path and leaves the cleaning to normalise_absolute. The
 * functions share no state, and failures come back as empty, null or false results.
 */
#include "compat/winapi/winapi.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace winapi {

namespace {

bool starts_with(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Joins an absolute path and resolves "." and ".." by name only.
std::string normalise_absolute(const std::string& path)
{
    // Used as a stack: "/a/../../b" pushes a, pops it, ignores the second ".." at the root and
    // gives "/b".
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while ( pos <= path.size() )
    {
        std::size_t next = path.find('/', pos);
        if ( next == std::string::npos )
            next = path.size();
        std::string part = path.substr(pos, next - pos);
        if ( part == ".." )
        {
            if ( !parts.empty() )
                parts.pop_back();
        }
        else if ( !part.empty() && part != "." )
        {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result(1, '/');
    for ( std::size_t i = 0; i < parts.size(); i++ )
    {
        if ( i > 0 )
            result.push_back('/');
        result.append(parts[i]);
    }
    // A trailing slash survives, so "/a/b/" stays as it is, but the root doesn't get a second one.
    if ( !parts.empty() && path.back() == '/' )
        result.push_back('/');
    return result;
}

} // namespace

// The lead byte gives the sequence length and its first bits, and each following byte adds six
// more. For E2 82 AC, code goes 2, then 0x82, then 0x20AC.
bool is_valid_utf8(const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    for ( std::size_t i = 0; i < n; )
    {
        unsigned c = s[i];
        int extra;
        unsigned code;
        if ( c < 0x80 )
        {
            i++;
            continue;
        }
        else if ( (c & 0xE0) == 0xC0 )
        {
            extra = 1;
            code = c & 0x1F;
        }
        else if ( (c & 0xF0) == 0xE0 )
        {
            extra = 2;
            code = c & 0x0F;
        }
        else if ( (c & 0xF8) == 0xF0 )
        {
            extra = 3;
            code = c & 0x07;
        }
        else
        {
            return false;
        }
        // The last byte of the sequence must lie inside the text: in a 4-byte text, a 3-byte lead
        // at index 2 would need index 4 and fails. This also keeps the loop below within bounds.
        if ( i + static_cast<std::size_t>(extra) >= n )
            return false;
        for ( int k = 1; k <= extra; k++ )
        {
            unsigned cc = s[i + k];
            if ( (cc & 0xC0) != 0x80 )
                return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Indexed by extra, the smallest code that needs that length. C0 AF decodes to 0x2F, below
        // 0x80, and is refused as overlong.
        static const unsigned minimum[4] = {0, 0x80, 0x800, 0x10000};
        if ( code < minimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) )
            return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> environment_utf8(const char* name)
{
    const char* value = std::getenv(name);
    if ( !value )
        return std::nullopt;
    std::string text(value);
    if ( !is_valid_utf8(text) )
        return std::nullopt;
    return text;
}

bool is_foreign_link_in_shared_folder(const std::string& path)
{
    struct stat link;
    // lstat looks at the link itself; stat would follow it and report the target's type and owner.
    if ( path.empty() || ::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) )
        return false;
    // The folder is "." for "link", "/" for "/link" and "/tmp" for "/tmp/link".
    const size_t slash = path.find_last_of('/');
    const std::string folder_path = slash == std::string::npos ? "."
                                    : slash == 0               ? "/"
                                                               : path.substr(0, slash);
    struct stat folder;
    if ( ::stat(folder_path.c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX) )
        return false;
    return link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

std::string full_path_name(const std::string& path)
{
    if ( path.empty() )
        return {};
    if ( path[0] == '/' )
        return normalise_absolute(path);
    std::string cwd;
    std::vector<char> buf(4096);
    while ( !getcwd(buf.data(), buf.size()) )
    {
        // Only a buffer that is too small is worth another try. Doubling from 4096 ends after a
        // last attempt with 2 MiB.
        if ( errno != ERANGE || buf.size() > (1u << 20) )
            return {};
        buf.resize(buf.size() * 2);
    }
    cwd = buf.data();
    return normalise_absolute(cwd + "/" + path);
}

std::string long_path_form(const std::string& absolute_path)
{
    if ( absolute_path.size() < 260 )
        return absolute_path;
    // Device forms must be tested before the network form, because two of them also begin with two
    // backslashes and would be given the UNC prefix.
    if ( starts_with(absolute_path, "\\\\?\\") || starts_with(absolute_path, "\\??\\") ||
         starts_with(absolute_path, "\\\\.\\") )
        return absolute_path;
    if ( starts_with(absolute_path, "\\\\") )
        return "\\\\?\\UNC\\" + absolute_path.substr(2);
    return "\\\\?\\" + absolute_path;
}

std::FILE* open_utf8(const std::string& path, const char* mode)
{
    if ( !is_valid_utf8(path) )
    {
        errno = EINVAL;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

std::string module_file_name()
{
    std::vector<char> buf(260);
    for ( ;; )
    {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if ( n < 0 )
            return {};
        // readlink cuts a long path without an error and adds no terminator, so a completely
        // filled buffer may hold a shortened path and is retried at twice the size. The sizes run
        // from 260 up to 33280.
        if ( static_cast<std::size_t>(n) < buf.size() )
            return std::string(buf.data(), static_cast<std::size_t>(n));
        if ( buf.size() >= 32768 )
            return {};
        buf.resize(buf.size() * 2);
    }
}

void harden_library_search_path() {}

} // namespace winapi
