#pragma once

#include <QColor>
#include <QString>

namespace kelvane::io::svg {

/// The colour a CSS or SVG colour value denotes; the invalid colour when the text is none.
QColor parse_color(const QString& text);

} // namespace kelvane::io::svg
