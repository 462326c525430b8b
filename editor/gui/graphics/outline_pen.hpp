#pragma once

#include <QPalette>
#include <QPen>

namespace kelvane::gui::graphics {

/// The one-pixel highlight pen the editors outline what they edit with, at every zoom.
inline QPen outline_pen(const QPalette& palette)
{
    QPen pen(palette.color(QPalette::Current, QPalette::Highlight), 1, Qt::SolidLine, Qt::SquareCap,
             Qt::BevelJoin);
    pen.setCosmetic(true);
    return pen;
}

} // namespace kelvane::gui::graphics
