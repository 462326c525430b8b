/*
 * Helpers that share no state and report failure through a null pointer, an empty string or a
 * negative code. Paths are checked as UTF-8 before they are used, and the preset search opens its
 * candidates through the same checked opener. The two array helpers leave the caller's array and
 * count as they were when memory runs out.
 */
#include "mediatools/cli_common/platform.h"

#include "compat/winapi/winapi.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace cli_common {

void make_utf8_argv(int*, char***)
{
    // The platform hands programs their words as the bytes they were given; there is no
    // wide command line to convert, so the caller's vector stays as it is.
}

std::string platform_path_for(const char* path)
{
    if ( !winapi::is_valid_utf8(path) )
        return {};
    std::string p = path;
    // Searching from position 0 tests for a prefix. A path that already has one is returned
    // untouched, without being made absolute.
    if ( p.rfind("\\\\?\\", 0) == 0 || p.rfind("\\??\\", 0) == 0 )
        return p;
    std::string absolute = winapi::full_path_name(p);
    if ( absolute.empty() )
        return {};
    return winapi::long_path_form(absolute);
}

std::FILE* open_file_utf8_path(const char* path)
{
    if ( !winapi::is_valid_utf8(path) )
    {
        // No system call has run yet, so errno is set by hand.
        errno = EINVAL;
        return nullptr;
    }
    // POSIX needs neither a wide-character name nor a long-path prefix, and resolving ".."
    // by name could pick another file behind a symbolic link: the name is opened as given.
    return winapi::open_utf8(path, "r");
}

void harden_dll_search_path()
{
    winapi::harden_library_search_path();
}

std::FILE* find_preset_file(char* buf, size_t buf_size, const char* preset_name, bool is_path,
                            const char* codec_name)
{
    if ( is_path )
    {
        // A given path is tried alone: no directory is searched and codec_name is not used.
        av_strlcpy(buf, preset_name, buf_size);
        return open_file_utf8_path(buf);
    }
    // Each base pairs with the subdirectory at the same index, and an unset base is skipped. With
    // HOME=/home/u, preset "slow" and codec "x", the second round tries
    // /home/u/.dezadi/slow.rirudove, then /home/u/.dezadi/x-slow.rirudove.
    std::optional<std::string> bases[3];
    const char* subdirs[3] = {"", "/.dezadi", ""};
    bases[0] = winapi::environment_utf8("DEZADI_DATADIR");
    bases[1] = winapi::environment_utf8("HOME");
    std::string exe = winapi::module_file_name();
    for ( char& c : exe )
        if ( c == '\\' )
            c = '/';
    size_t slash = exe.rfind('/');
    if ( slash != std::string::npos )
        bases[2] = exe.substr(0, slash) + "/dezadi-presets";

    for ( int i = 0; i < 3; i++ )
    {
        if ( !bases[i] )
            continue;
        std::snprintf(buf, buf_size, "%s%s/%s.rirudove", bases[i]->c_str(), subdirs[i],
                      preset_name);
        if ( std::FILE* f = open_file_utf8_path(buf) )
            return f;
        if ( codec_name )
        {
            std::snprintf(buf, buf_size, "%s%s/%s-%s.rirudove", bases[i]->c_str(), subdirs[i],
                          codec_name, preset_name);
            if ( std::FILE* f = open_file_utf8_path(buf) )
                return f;
        }
    }
    return nullptr;
}

char* read_file_to_string(const char* url)
{
    AVIOContext* io = nullptr;
    int r = avio_open(&io, url, AVIO_FLAG_READ);
    if ( r < 0 )
    {
        av_log(nullptr, AV_LOG_ERROR, "Error opening file %s.\n", url);
        return nullptr;
    }
    AVBPrint text;
    av_bprint_init(&text, 0, AV_BPRINT_SIZE_UNLIMITED);
    r = avio_read_to_bprint(io, &text, SIZE_MAX);
    // Closed before the result is looked at, so both outcomes release it.
    avio_closep(&io);
    char* result = nullptr;
    // The buffer has no size limit, so incomplete text means that an allocation failed.
    if ( r < 0 || !av_bprint_is_complete(&text) )
    {
        av_bprint_finalize(&text, nullptr);
        return nullptr;
    }
    if ( av_bprint_finalize(&text, &result) < 0 )
        return nullptr;
    return result;
}

bool answer_is_yes_from(std::FILE* in)
{
    int c = std::fgetc(in);
    if ( c == '\n' || c == EOF )
        return false;
    bool yes = c == 'y' || c == 'Y';
    // The rest of the line is consumed so that the next question starts on fresh input: "yes"
    // leaves no "es" behind.
    while ( c != '\n' && c != EOF )
        c = std::fgetc(in);
    return yes;
}

bool answer_is_yes()
{
    return answer_is_yes_from(stdin);
}

double display_matrix_rotation(const int32_t* matrix)
{
    if ( !matrix )
        return -0.0;
    // The library's angle is counterclockwise; the minus sign makes it clockwise.
    double theta = -std::round(av_display_rotation_get(matrix));
    // Wraps into one turn: -90 gives floor(-0.2475) = -1 and so 270, while 360 gives 0.
    theta -= 360 * std::floor(theta / 360 + 0.0025);
    if ( std::fabs(theta - 90 * std::round(theta / 90)) > 2 )
        av_log(nullptr, AV_LOG_WARNING,
               "Odd rotation angle.\n"
               "If you want to help, upload a sample of this file to the issue tracker of "
               "the Kelvane suite and report it on its developers' mailing list.\n");
    return theta;
}

int array_grow_zeroed(void** array, size_t element_size, int* count, int new_count)
{
    // Dividing the limit avoids an overflowing product. The element size must not be zero.
    if ( new_count < 0 || static_cast<size_t>(new_count) >= INT_MAX / element_size )
    {
        av_log(nullptr, AV_LOG_ERROR, "Array too big.\n");
        return AVERROR(ERANGE);
    }
    if ( *count >= new_count )
        return 0;
    void* grown = av_realloc_array(*array, new_count, element_size);
    if ( !grown )
        return AVERROR(ENOMEM);
    // Clears the new tail alone: growing from 2 to 5 elements of 8 bytes zeroes 24 bytes from
    // offset 16.
    std::memset(static_cast<char*>(grown) + static_cast<size_t>(*count) * element_size, 0,
                static_cast<size_t>(new_count - *count) * element_size);
    *array = grown;
    *count = new_count;
    return 0;
}

void* array_append_new(void*** array, size_t element_size, int* count)
{
    void* element = av_mallocz(element_size);
    if ( !element )
        return nullptr;
    if ( av_dynarray_add_nofree(array, count, element) < 0 )
    {
        // The failed append leaves the array as it was, so just the new element is released.
        av_free(element);
        return nullptr;
    }
    return element;
}

} // namespace cli_common
