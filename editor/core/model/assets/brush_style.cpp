/*
 * Draws a 32 by 32 preview on first request and keeps it until invalidate_icon() empties the
 * cache, so the next request draws it again.
 */
#include "editor/core/model/assets/brush_style.hpp"

#include <QIcon>

namespace kelvane::model {

QBrush BrushStyle::constrained_brush_style(double t, const QRectF&) const
{
    return brush_style(t);
}

QIcon BrushStyle::instance_icon() const
{
    if ( icon.isNull() )
    {
        icon = QPixmap(32, 32);
        fill_icon(icon);
    }
    return QIcon(icon);
}

void BrushStyle::invalidate_icon()
{
    // Emptied before the signal, so a slot that asks for the icon gets a new one.
    icon = QPixmap();
    emit style_changed();
}

} // namespace kelvane::model
