// POSIX stand-ins of the Windows process and file services the media programs call:
// environment reads, absolute path names and the
// long-path form of a path, opening a file by a UTF-8 name, someone else's links in shared
// folders, the running executable's own path, and the DLL search-path hardening (nothing to
// do here).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace winapi {

// Whether text is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(const std::string& text);

// An environment variable; unset, or a value that is not valid UTF-8, gives nothing.
std::optional<std::string> environment_utf8(const char* name);

// The absolute form of a path, made lexically from the current directory (no symbolic link
// is followed, no file needs to exist). Empty on failure.
std::string full_path_name(const std::string& path);

// The Windows long-path form of an absolute path: at 260 characters or more a path not
// already in a device form (\\?\, \??\, \\.\) gets \\?\ in front, a network path (two
// leading backslashes) becomes \\?\UNC\ and the rest. Shorter paths are unchanged.
std::string long_path_form(const std::string& absolute_path);

// Opens a file by a UTF-8 name; nullptr with errno set on failure (EINVAL for a name that is
// not valid UTF-8).
std::FILE* open_utf8(const std::string& path, const char* mode);

// Whether path is a symbolic link in a shared (sticky) folder whose owner is neither this
// user nor the folder's owner. Someone else's link there may point at any of this user's
// files, so writers refuse to write through it (the rule the kernel applies to such links
// when it protects them). False for anything else, or when the path cannot be examined.
bool is_foreign_link_in_shared_folder(const std::string& path);

// Full path of the running executable, or empty when it cannot be read.
std::string module_file_name();

// Removes the current directory from the library search path. POSIX never searches it for
// shared libraries unless told to, so there is nothing to do.
void harden_library_search_path();

} // namespace winapi
