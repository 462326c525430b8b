/*
 * Gathers the geometry of the elements that follow an operator in its shape list, and runs it
 * through a modifier's processing where the operator is one. A list change only marks the affected
 * list stale, and the next reader rebuilds it. Collection then asks each visible affected element
 * for its outlines and, where per-time state may be kept, stores the result for one frame. A
 * modifier is itself such an element: asked for its shapes, it collects its own followers,
 * processes them and hands on the result, so chains of modifiers resolve by recursion. Painting on
 * several threads needs prepare_painting() first, since the rebuild writes shared state.
 */
#include "editor/core/model/shapes/shape_operator.hpp"

#include <algorithm>

#include "editor/app/log/log.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/model/shapes/plain_outlines.hpp"
#include "editor/core/model/shapes/shape.hpp"

namespace kelvane::model {

ShapeOperator::ShapeOperator(Document* document)
    : ShapeOperator(document, std::make_unique<Private>())
{}

ShapeOperator::ShapeOperator(Document* document, std::unique_ptr<Private> d)
    : ShapeElement(document, std::move(d))
{}

ShapeOperator::~ShapeOperator() = default;

void ShapeOperator::on_list_changed()
{
    // Recomputing at each change would walk the list once per insertion, so the walk waits
    // for the next reader.
    od()->affected_stale = true;
}

// Const readers come through here, so the first read after a list change writes the affected list.
// Frames running in parallel must find it already fresh.
void ShapeOperator::refresh_affected() const
{
    if ( od()->affected_stale )
        const_cast<ShapeOperator*>(this)->update_affected();
}

// The downcast holds because both constructors hand the base a ShapeOperator::Private or a class
// derived from it.
ShapeOperator::Private* ShapeOperator::od() const
{
    return static_cast<Private*>(d.get());
}

const std::vector<ShapeElement*>& ShapeOperator::affected() const
{
    refresh_affected();
    return od()->affected;
}

void ShapeOperator::prepare_painting() const
{
    refresh_affected();
}

bool ShapeOperator::is_styler(const ShapeElement* element)
{
    if ( !element )
        return false;
    NodeKind kind = element->node_kind();
    // The kind is tested before the cast: only operators and modifiers are ShapeOperators, and
    // casting a plain shape would be undefined behaviour.
    return (kind == NodeKind::Operator || kind == NodeKind::Modifier) &&
           static_cast<const ShapeOperator*>(element)->paints_shapes();
}

void ShapeOperator::update_affected()
{
    ShapeListProperty* list = owner();
    // Cleared before the owner check, so an operator without a list keeps the affected elements it
    // had and does not retry at each read.
    od()->affected_stale = false;
    if ( !list )
        return;

    std::vector<ShapeElement*> collected;
    bool skip = skip_stylers();
    for ( int i = position() + 1; i < list->size(); i++ )
    {
        ShapeElement* element = list->at(i);
        // Tested before the modifier check below, so a skipped element never ends the walk, even
        // if it is a modifier that paints.
        if ( skip && is_styler(element) )
            continue;
        collected.push_back(element);
        // The first modifier kept is included and ends the walk, since it collects what follows it
        // itself. With fill, stroke, rectangle, modifier, ellipse, the fill at 0 passes over the
        // stroke and takes the rectangle and the modifier; reversed, its list is modifier,
        // rectangle.
        if ( element->node_kind() == NodeKind::Modifier )
            break;
    }
    std::reverse(collected.begin(), collected.end());
    // True for an empty list as well. One modifier or group among the elements makes it false.
    od()->affected_plain_shapes =
        std::all_of(collected.begin(), collected.end(), [](const ShapeElement* element) {
            return element->node_kind() == NodeKind::Shape;
        });
    od()->affected = std::move(collected);
}

math::bezier::MultiBezier ShapeOperator::collect_shapes(FrameTime time,
                                                        const QTransform& transform) const
{
    // Frames painted at once on several threads would each store their own time here.
    if ( !FrameWorkers::keeps_per_time(this) )
        return collect_shapes_now(time, transform);
    Private* p = od();
    // One frame is kept: asking for frame 10, then 11, then 10 again computes three times.
    if ( p->shapes_dirty || !(time == p->cached_shapes_time) )
    {
        math::bezier::MultiBezier collected = collect_shapes_now(time, transform);
        p->cached_shapes = std::move(collected);
        p->shapes_dirty = false;
        p->cached_shapes_time = time;
    }
    return p->cached_shapes;
}

math::bezier::MultiBezier ShapeOperator::collect_shapes_now(FrameTime time,
                                                            const QTransform& transform) const
{
    math::bezier::MultiBezier collected;
    if ( visible.get() )
    {
        const std::vector<ShapeElement*>& shapes = affected();
        // Most elements give one outline: room for them spares regrowing a long list.
        collected.beziers().reserve(qsizetype(shapes.size()));
        do_collect_shapes(shapes, time, collected, transform);
    }
    return collected;
}

QRectF ShapeOperator::collected_bounds(FrameTime time) const
{
    // Must come before affected_plain_shapes is read, as a stale list is rebuilt here and the flag
    // with it.
    const std::vector<ShapeElement*>& shapes = affected();
    if ( !od()->affected_plain_shapes )
        return collect_shapes(time, QTransform()).bounding_box();
    QRectF box;
    if ( !visible.get() )
        return box;
    for ( const ShapeElement* element : shapes )
        if ( element->visible.get() )
            box |= static_cast<const Shape*>(element)->outline_bounds(time);
    return box;
}

// Answers false where per-time state is not kept, because collect_shapes would then compute afresh
// whatever the cache holds.
bool ShapeOperator::shapes_cached_at(FrameTime time) const
{
    if ( !FrameWorkers::keeps_per_time(this) )
        return false;
    return !od()->shapes_dirty && time == od()->cached_shapes_time;
}

ShapeFeed ShapeOperator::shape_feed(FrameTime time) const
{
    const std::vector<ShapeElement*>* shapes = &affected();
    ShapeFeed feed;
    // A hidden operator offers no elements through the count alone; the feed function below does
    // not test the operator's visibility again.
    feed.count = visible.get() ? shapes->size() : 0;
    feed.any_thread = od()->affected_plain_shapes;
    if ( feed.any_thread )
        feed.add_outline = plain_outlines(shapes, time);
    // Captures a pointer to the operator's own affected list, not a copy, so the feed must not
    // outlive the operator or be used across a rebuild of that list. It covers indices from first
    // up to but not including last, and stops as soon as take returns false.
    feed.feed = [shapes, time](std::size_t first, std::size_t last, const ShapeFeed::Take& take) {
        math::bezier::Bezier outline;
        for ( std::size_t i = first; i < last; i++ )
        {
            const ShapeElement* element = (*shapes)[i];
            if ( !element->visible.get() )
                continue;
            // A plain shape gives its one outline, untransformed here, with no list around it,
            // into the memory of the one before.
            if ( element->node_kind() == NodeKind::Shape )
            {
                static_cast<const Shape*>(element)->to_bezier_into(time, outline);
                if ( !take(outline) )
                    return;
                continue;
            }
            // Handed over as the element makes them: a long text is never whole here.
            if ( !element->feed_shapes(time, take) )
                return;
        }
    };
    return feed;
}

// Works on the caller's elements and leaves the affected list and the cache alone, but a hidden
// operator still yields nothing.
math::bezier::MultiBezier
ShapeOperator::collect_shapes_from(const std::vector<ShapeElement*>& shapes, FrameTime time,
                                   const QTransform& transform) const
{
    math::bezier::MultiBezier collected;
    if ( visible.get() )
        do_collect_shapes(shapes, time, collected, transform);
    return collected;
}

void ShapeOperator::do_collect_shapes(const std::vector<ShapeElement*>& shapes, FrameTime time,
                                      math::bezier::MultiBezier& out,
                                      const QTransform& transform) const
{
    for ( ShapeElement* element : shapes )
        if ( element->visible.get() )
            element->add_shapes(time, out, transform);
}

bool ShapeOperator::skip_stylers() const
{
    return true;
}

// Both caches are marked stale before the signal goes out, so a receiver that reads the geometry
// at once gets the new state. The affected list stays, as it depends on the list's elements and
// not on their looks.
void ShapeOperator::on_graphics_changed()
{
    invalidate_painter_path();
    od()->shapes_dirty = true;
    // Told at every change of every shape beside it: while a file is read nobody listens.
    if ( has_receivers() )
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

// Goes through collect_shapes, so several readers of one frame can share a single run of
// process().
void Modifier::add_shapes(FrameTime time, math::bezier::MultiBezier& out,
                          const QTransform& transform) const
{
    append_all(out, collect_shapes(time, transform));
}

void Modifier::do_collect_shapes(const std::vector<ShapeElement*>& shapes, FrameTime time,
                                 math::bezier::MultiBezier& out, const QTransform& transform) const
{
    // Three visible elements mean one process() call over all their outlines here, but three
    // separate calls in the loop below. Either way the transform is applied before processing, so
    // process() sees transformed geometry.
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

std::unique_ptr<ShapeElement> Modifier::to_path_of(const std::vector<ShapeElement*>&) const
{
    return nullptr;
}

qint64 Modifier::point_count(const math::bezier::MultiBezier& shapes)
{
    qint64 points = 0;
    for ( const math::bezier::Bezier& curve : shapes )
        points += curve.size();
    return points;
}

int Modifier::copies_fitting(int wanted, qint64 points_per_copy)
{
    // The product is taken in 64 bits, and the zero test also guards the division below. 5000
    // copies of 1000 points exceed 2000000, so 2000 are left; copies of 3000000 points divide to 0
    // and are raised to 1, so a single copy may exceed the budget.
    if ( wanted <= 1 || points_per_copy <= 0 ||
         qint64(wanted) * points_per_copy <= max_output_points )
        return wanted;
    return int(std::max<qint64>(1, max_output_points / points_per_copy));
}

int Modifier::copies_within_budget(int wanted, qint64 points_per_copy) const
{
    const int fitting = copies_fitting(wanted, points_per_copy);
    if ( fitting == wanted )
        return wanted;
    // The exchange returns the previous value, so just one of several threads cutting at once
    // logs. Relaxed order is enough because the flag guards no other data.
    if ( !budget_warned.exchange(true, std::memory_order_relaxed) )
    {
        app::log::Log(QStringLiteral("Shapes"))
            .log(QStringLiteral("%1 would produce more than %2 points; drawing %3 of %4 copies")
                     .arg(object_name())
                     .arg(max_output_points)
                     .arg(fitting)
                     .arg(wanted),
                 app::log::Warning);
    }
    return fitting;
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
