// libFuzzer target: hostile bytes pasted in each clipboard form the editor reads: SVG, the
// native JSON form and images. Every paste must give shapes or nothing, never crash or hang.
#include <cstdint>

#include "editor/core/io/native/kelvane_mime.hpp"
#include "editor/core/io/mime/raster_mime.hpp"
#include "editor/core/io/svg/svg_mime.hpp"
#include "editor/fuzz/fuzz_app.hpp"

KV_FUZZ_APPLICATION

namespace {

void paste(const kelvane::io::mime::MimeSerializer& form, const QByteArray& bytes)
{
    kelvane::io::mime::DeserializedData pasted = form.deserialize(bytes);
    (void)pasted.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    paste(kelvane::io::svg::SvgMime(), bytes);
    paste(kelvane::io::kelvane::KelvaneMime(), bytes);
    paste(kelvane::io::raster::RasterMime(), bytes);
    return 0;
}
