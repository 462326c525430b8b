/*
 * Turns an animatable colour into a solid brush for the time asked.
 */
#include "editor/core/model/assets/named_color.hpp"

#include "editor/core/model/assets/asset_lists.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(NamedColor)

NamedColor::NamedColor(Document* document) : BrushStyle(document) {}

QString NamedColor::type_name_human() const
{
    return tr("Unnamed Color");
}

QBrush NamedColor::brush_style(double t) const
{
    return QBrush(color.get_at(t));
}

void NamedColor::fill_icon(QPixmap& icon) const
{
    // The icon shows the colour at time 0, whatever the current time, so it stays the same during
    // playback.
    icon.fill(color.get_at(0));
}

bool NamedColor::remove_if_unused(bool clean_lists)
{
    return detail::remove_curated_asset(this, clean_lists, document()->assets()->colors()->values);
}

} // namespace kelvane::model
