#include "editor/core/model/shapes/path.hpp"

namespace kelvane::model {

Path::Path(Document* document)
    : Shape(document)
{
}

QString Path::type_name_human() const
{
    return tr("Path");
}

QIcon Path::tree_icon() const
{
    return QIcon::fromTheme(QStringLiteral("draw-bezier-curves"));
}

QRectF Path::local_bounding_rect(FrameTime t) const
{
    return shape.get_at(t).bounding_box();
}

math::bezier::Bezier Path::to_bezier(FrameTime time) const
{
    math::bezier::Bezier bezier = shape.get_at(time);
    if ( reversed.get() )
        bezier.reverse();
    return bezier;
}

void Path::closed_changed(bool closed_now)
{
    shape.set_closed(closed_now);
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Path)
