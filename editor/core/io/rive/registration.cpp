// The Rive format registers from here; the HTML preview is made on demand and not listed.
#include "editor/core/io/rive/rive_format.hpp"

namespace kelvane::io {

Autoreg<rive::RiveFormat> rive::RiveFormat::autoreg;

} // namespace kelvane::io
