#include "precomp_outline.hpp"

#include <algorithm>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"

namespace kelvane::gui::graphics {

/// Walks the compositions a layer shows, as their painting does, and keeps what paints.
class OutlineCollector
{
public:
    explicit OutlineCollector(PreCompOutline& out) : out(out) {}

    void composition(const model::PreCompLayer* layer, model::FrameTime time,
                     const QTransform& to_outer, int clip)
    {
        const model::Composition* comp = layer->composition.get();
        if ( !comp || std::find(active.begin(), active.end(), comp) != active.end() )
            return;
        // Layers that each show the next composition several times multiply the walk at every
        // level: past this many the rest adds nothing.
        if ( ++entered > max_entered )
            return;
        active.push_back(comp);
        list(comp->shapes, layer->relative_time(time), to_outer, clip, true);
        active.pop_back();
    }

private:
    static constexpr int max_entered = 10000;

    void list(const model::ShapeListProperty& shapes, model::FrameTime time,
              const QTransform& to_outer, int clip, bool outlines)
    {
        for ( const model::ShapeElement* element : shapes )
        {
            const auto kind = element->node_kind();
            // As a group's outline: its stylers and groups up to the first modifier, which
            // stands for those after it.
            const bool counted = outlines && (kind == model::VisualNode::NodeKind::Group ||
                                              model::ShapeOperator::is_styler(element));
            if ( element->visible.get() )
                this->element(element, time, to_outer, clip, counted);
            if ( kind == model::VisualNode::NodeKind::Modifier )
                outlines = false;
        }
    }

    void element(const model::ShapeElement* element, model::FrameTime time,
                 const QTransform& to_outer, int clip, bool counted)
    {
        if ( auto layer = qobject_cast<const model::PreCompLayer*>(element) )
        {
            const QTransform inner = layer->local_transform_matrix(time) * to_outer;
            out.clips.push_back(
                {inner.map(QPolygonF(QRectF(QPointF(0, 0), layer->size.get()))), clip});
            composition(layer, time, inner, int(out.clips.size()) - 1);
        }
        else if ( qobject_cast<const model::Image*>(element) )
        {
            // The image's outline holds its own transform.
            add(element->to_painter_path(time), to_outer, clip);
        }
        else if ( auto group = qobject_cast<const model::Group*>(element) )
        {
            group_contents(group, time, to_outer, clip, counted);
        }
        else if ( counted )
        {
            add(element->to_painter_path(time), to_outer, clip);
        }
    }

    /// A group's outline, then the images and pre-compositions within it, which it leaves out.
    void group_contents(const model::Group* group, model::FrameTime time,
                        const QTransform& to_outer, int clip, bool counted)
    {
        auto layer = qobject_cast<const model::Layer*>(group);
        if ( layer && !layer->animation->time_visible(time) )
            return;
        if ( layer && layer->mask->mask.get() != model::MaskSettings::NoMask )
        {
            // Only the layer knows how its mask cuts what it holds.
            if ( counted )
                add(layer->to_clip(time), to_outer, clip);
            return;
        }
        const QTransform inner = group->local_transform_matrix(time) * to_outer;
        if ( counted )
            add(group->to_painter_path(time), inner, clip);
        list(group->shapes, time, inner, clip, false);
    }

    void add(const QPainterPath& path, const QTransform& to_outer, int clip)
    {
        if ( path.isEmpty() || !to_outer.isInvertible() )
            return;
        out.pieces.push_back({path, to_outer.inverted(), clip});
    }

    PreCompOutline& out;
    std::vector<const model::Composition*> active;
    int entered = 0;
};

PreCompOutline::PreCompOutline(const model::PreCompLayer* layer, model::FrameTime time)
{
    if ( layer )
        OutlineCollector(*this).composition(layer, time, QTransform(), -1);
}

bool PreCompOutline::within_clip(int clip, const QPointF& point) const
{
    for ( ; clip >= 0; clip = clips[std::size_t(clip)].parent )
        if ( !clips[std::size_t(clip)].area.containsPoint(point, Qt::OddEvenFill) )
            return false;
    return true;
}

bool PreCompOutline::contains(const QPointF& point) const
{
    // Each outline tells a point far from it by its bounds, before counting crossings.
    return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) {
        return piece.path.contains(piece.from_outer.map(point)) && within_clip(piece.clip, point);
    });
}

QPainterPath PreCompOutline::united() const
{
    QPainterPath result;
    result.setFillRule(Qt::WindingFill);
    for ( const Piece& piece : pieces )
    {
        QPainterPath path = piece.from_outer.inverted().map(piece.path);
        for ( int clip = piece.clip; clip >= 0; clip = clips[std::size_t(clip)].parent )
        {
            QPainterPath area;
            area.addPolygon(clips[std::size_t(clip)].area);
            path = path.intersected(area);
        }
        result.addPath(path);
    }
    return result;
}

} // namespace kelvane::gui::graphics
