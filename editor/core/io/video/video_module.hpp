#pragma once

#include <QString>

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::video {

/**
 * What the program's loadable video module offers: the video format and the versions of the
 * media libraries behind it. The module takes the editor's own code from the program that
 * loads it, so only a module of the same build fits; `abi` tells them apart.
 */
struct VideoModule
{
    int abi;
    /// A new, unregistered video format; the caller owns it.
    ImportExport* (*create_format)();
    QString (*library_version)();
};

inline constexpr int video_module_abi = 1;
/// The name of the module's one exported function, which returns its VideoModule.
inline constexpr char video_module_entry[] = "kelvane_video_module";
/// Where the module lies, relative to the program's folder.
inline constexpr char video_module_path[] = "../lib/kelvane/kelvane_video.so";

} // namespace kelvane::io::video
