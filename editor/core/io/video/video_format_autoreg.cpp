// Apart from the format itself: the program's loadable video module holds the format but
// registers it through its own stand-in, and so leaves this object out.
#include "editor/core/io/video/video_format.hpp"

namespace kelvane::io::video {

Autoreg<VideoFormat> VideoFormat::autoreg;

} // namespace kelvane::io::video
