// The SVG format registers from here.
#include "editor/core/io/svg/svg_format.hpp"

namespace kelvane::io {

Autoreg<svg::SvgFormat> svg::SvgFormat::autoreg;

} // namespace kelvane::io
