// The loadable video module's entry: built apart from the program so that the media
// libraries are loaded only by a run that encodes video.
#include "editor/core/io/video/video_module.hpp"

#include "editor/core/io/video/video_format.hpp"
#include "editor/core/utils/program_module.hpp"

namespace {

using namespace kelvane::io;

ImportExport* create_format()
{
    return new video::VideoFormat();
}

const video::VideoModule module = {
    video::video_module_abi,
    &create_format,
    &video::VideoFormat::library_version,
};

} // namespace

KV_PROGRAM_MODULE_ENTRY(kelvane::io::video::VideoModule, kelvane_video_module)
{
    return &module;
}
