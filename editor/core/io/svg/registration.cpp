// The SVG format and its clipboard form register from here.
#include "editor/core/io/svg/svg_format.hpp"
#include "editor/core/io/svg/svg_mime.hpp"

namespace kelvane::io {

Autoreg<svg::SvgFormat> svg::SvgFormat::autoreg;
Autoreg<svg::SvgMime> svg::SvgMime::autoreg;

} // namespace kelvane::io
