// The drawable format registers from here.
#include "editor/core/io/avd/avd_format.hpp"

namespace kelvane::io {

Autoreg<avd::AvdFormat> avd::AvdFormat::autoreg;

} // namespace kelvane::io
