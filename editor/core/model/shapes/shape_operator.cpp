#include "editor/core/model/shapes/shape_operator.hpp"

#include <algorithm>

namespace kelvane::model {

ShapeOperator::ShapeOperator(Document* document)
    : ShapeOperator(document, std::make_unique<Private>())
{
}

ShapeOperator::ShapeOperator(Document* document, std::unique_ptr<Private> d)
    : ShapeElement(document, std::move(d))
{
    connect_list_signals();
}

ShapeOperator::~ShapeOperator() = default;

void ShapeOperator::connect_list_signals()
{
    connect(this, &ShapeElement::position_updated, this, &ShapeOperator::update_affected);
    connect(this, &ShapeElement::siblings_changed, this, &ShapeOperator::update_affected);
}

ShapeOperator::Private* ShapeOperator::od() const
{
    return static_cast<Private*>(d.get());
}

const std::vector<ShapeElement*>& ShapeOperator::affected() const
{
    return od()->affected;
}

bool ShapeOperator::is_styler(const ShapeElement* element)
{
    return element->inherits("kelvane::model::Styler");
}

void ShapeOperator::update_affected()
{
    ShapeListProperty* list = owner();
    if ( !list )
        return;

    std::vector<ShapeElement*> collected;
    bool skip = skip_stylers();
    for ( int i = position() + 1; i < list->size(); i++ )
    {
        ShapeElement* element = list->at(i);
        if ( skip && is_styler(element) )
            continue;
        collected.push_back(element);
        if ( qobject_cast<Modifier*>(element) )
            break;
    }
    std::reverse(collected.begin(), collected.end());
    od()->affected = std::move(collected);
}

math::bezier::MultiBezier ShapeOperator::collect_shapes(FrameTime time, const QTransform& transform) const
{
    Private* p = od();
    if ( p->shapes_dirty || !(time == p->cached_shapes_time) )
    {
        math::bezier::MultiBezier collected;
        if ( visible.get() )
            do_collect_shapes(p->affected, time, collected, transform);
        p->cached_shapes = std::move(collected);
        p->shapes_dirty = false;
        p->cached_shapes_time = time;
    }
    return p->cached_shapes;
}

math::bezier::MultiBezier ShapeOperator::collect_shapes_from(const std::vector<ShapeElement*>& shapes, FrameTime time,
                                                             const QTransform& transform) const
{
    math::bezier::MultiBezier collected;
    if ( visible.get() )
        do_collect_shapes(shapes, time, collected, transform);
    return collected;
}

void ShapeOperator::do_collect_shapes(const std::vector<ShapeElement*>& shapes, FrameTime time,
                                      math::bezier::MultiBezier& out, const QTransform& transform) const
{
    for ( ShapeElement* element : shapes )
        if ( element->visible.get() )
            element->add_shapes(time, out, transform);
}

bool ShapeOperator::skip_stylers() const
{
    return true;
}

void ShapeOperator::on_graphics_changed()
{
    invalidate_painter_path();
    od()->shapes_dirty = true;
    emit shape_changed();
}

// ---- Modifier --------------------------------------------------------------------------

namespace {

void append_all(math::bezier::MultiBezier& out, const math::bezier::MultiBezier& more)
{
    out.beziers().append(more.beziers());
}

} // namespace

QRectF Modifier::local_bounding_rect(FrameTime time) const
{
    return to_painter_path(time).boundingRect();
}

void Modifier::add_shapes(FrameTime time, math::bezier::MultiBezier& out, const QTransform& transform) const
{
    append_all(out, collect_shapes(time, transform));
}

void Modifier::do_collect_shapes(const std::vector<ShapeElement*>& shapes, FrameTime time,
                                 math::bezier::MultiBezier& out, const QTransform& transform) const
{
    if ( process_collected() )
    {
        math::bezier::MultiBezier gathered;
        for ( ShapeElement* element : shapes )
            if ( element->visible.get() )
                element->add_shapes(time, gathered, transform);
        append_all(out, process(time, gathered));
        return;
    }

    for ( ShapeElement* element : shapes )
    {
        if ( !element->visible.get() )
            continue;
        math::bezier::MultiBezier single;
        element->add_shapes(time, single, transform);
        append_all(out, process(time, single));
    }
}

bool Modifier::skip_stylers() const
{
    return false;
}

QPainterPath Modifier::to_painter_path_impl(FrameTime time) const
{
    math::bezier::MultiBezier geometry;
    add_shapes(time, geometry, QTransform());
    QPainterPath path;
    for ( const math::bezier::Bezier& bezier : geometry )
        bezier.add_to_painter_path(path);
    return path;
}

} // namespace kelvane::model
