// Platform and file helpers of the media programs: the UTF-8 argument vector, opening a file
// by a UTF-8 (possibly long) path, library search-path hardening, the preset-file search,
// reading a whole file or URL, the yes/no answer, the rotation of a display matrix, and array
// growth with a size guard.
#pragma once

#include "compat/libav/libav_compat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace cli_common {

// Replaces *argc/*argv by the process-wide UTF-8 argument vector (built once).
void make_utf8_argv(int* argc, char*** argv);

// Opens a UTF-8 path for reading; null with errno set on failure (EINVAL: not valid UTF-8).
std::FILE* open_file_utf8_path(const char* path);

// The platform form of a UTF-8 path as Windows wants it (absolute, with the long-path prefix
// at 260 characters or more), or empty when it cannot be formed. POSIX opens names as given.
std::string platform_path_for(const char* path);

void harden_dll_search_path();

// Finds a ".rirudove" preset file; buf holds the last name tried. Returns the open file or null.
std::FILE* find_preset_file(char* buf, size_t buf_size, const char* preset_name, bool is_path,
                            const char* codec_name);

// The whole content of a file or URL (av_malloc'd, caller frees with av_free), or null.
char* read_file_to_string(const char* url);

// Reads one answer line from standard input; true when it starts with 'y' or 'Y'.
bool answer_is_yes();
// The same answer rule on any stream.
bool answer_is_yes_from(std::FILE* in);

// Clockwise rotation of a display matrix in degrees, 0 to 359 (-0.0 without a matrix).
double display_matrix_rotation(const int32_t* matrix);

// Grows *array (element_size bytes each) from *count to new_count zeroed elements.
// Returns 0, AVERROR(ERANGE) ("Array too big.") or AVERROR(ENOMEM).
int array_grow_zeroed(void** array, size_t element_size, int* count, int new_count);

template <typename T>
int array_grow(T** array, int* count, int new_count)
{
    void* p = *array;
    int r = array_grow_zeroed(&p, sizeof(T), count, new_count);
    *array = static_cast<T*>(p);
    return r;
}

// Appends a new zeroed element of element_size bytes to the pointer array; null on failure.
void* array_append_new(void*** array, size_t element_size, int* count);

} // namespace cli_common
