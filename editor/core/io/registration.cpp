// The built-in formats and serializers of this library register from here, in the order
// the registry's lists are expected to show them.
#include "editor/core/io/mime/json_mime.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/io/native/kelvane_mime.hpp"
#include "editor/core/io/mime/raster_mime.hpp"

namespace kelvane::io {

Autoreg<raster::RasterMime> raster::RasterMime::autoreg;
Autoreg<mime::JsonMime> mime::JsonMime::autoreg;
Autoreg<kelvane::KelvaneMime> kelvane::KelvaneMime::autoreg;
Autoreg<kelvane::KelvaneFormat> kelvane::KelvaneFormat::autoreg;

} // namespace kelvane::io
