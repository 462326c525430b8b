#pragma once

#include <atomic>
#include <vector>

#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"

namespace kelvane::model {

/**
 * Base of the elements that act on the elements after them in their list (stylers and
 * modifiers): keeps the list of affected elements and collects their geometry once per frame.
 */
class ShapeOperator : public ShapeElement
{
    Q_OBJECT

public:
    explicit ShapeOperator(Document* document);
    ~ShapeOperator() override;

    NodeKind node_kind() const override { return NodeKind::Operator; }

    /// The affected elements, last follower first.
    const std::vector<ShapeElement*>& affected() const;

    /// Geometry of the affected elements at time, cached per frame.
    math::bezier::MultiBezier collect_shapes(FrameTime time, const QTransform& transform) const;
    /// Geometry of the given elements, not cached.
    math::bezier::MultiBezier collect_shapes_from(const std::vector<ShapeElement*>& shapes,
                                                  FrameTime time,
                                                  const QTransform& transform) const;

    /// The bounds of collect_shapes(time, QTransform()), which a fill or stroke over plain
    /// shapes tells without collecting them, from the bounds still shapes keep.
    QRectF collected_bounds(FrameTime time) const;

    /// Whether collect_shapes has the geometry at time at hand already.
    bool shapes_cached_at(FrameTime time) const;
    /// The geometry collect_shapes(time, QTransform()) gives, made one element at a time as it
    /// is taken and kept nowhere: for operators that collect their elements as they are.
    ShapeFeed shape_feed(FrameTime time) const;

    virtual void do_collect_shapes(const std::vector<ShapeElement*>& shapes, FrameTime time,
                                   math::bezier::MultiBezier& out,
                                   const QTransform& transform) const;
    virtual bool skip_stylers() const;
    /// True for stylers (fills and strokes), which paint the elements after them.
    virtual bool paints_shapes() const { return false; }
    /// Painted on behalf of a modifier, whether this styler paints the modifier's processing
    /// of its own affected elements (a fill) rather than the modifier's whole output (a stroke).
    virtual bool paints_own_shapes_through_modifier() const { return false; }
    /// Whether an element is a styler (fills and strokes), which other stylers pass over.
    static bool is_styler(const ShapeElement* element);

    void on_graphics_changed() override;
    /// The list of affected elements is recomputed when first read after a change.
    void prepare_painting() const override;

public slots:
    /// Recomputes the affected list now.
    void update_affected();

signals:
    void shape_changed();

protected:
    class Private;
    ShapeOperator(Document* document, std::unique_ptr<Private> d);
    Private* od() const;

private:
    /// The affected list is recomputed when next read.
    void on_list_changed() override;
    /// Recomputes a stale affected list (before the list changes under a removed operator).
    void refresh_affected() const;
    /// The geometry collect_shapes gives, computed and kept nowhere.
    math::bezier::MultiBezier collect_shapes_now(FrameTime time, const QTransform& transform) const;

    friend class ObjectListProperty<ShapeElement>;
    friend class ShapeElement;
};

class ShapeOperator::Private : public ShapeElement::Private
{
public:
    std::vector<ShapeElement*> affected;
    /// The list changed since the affected list was computed.
    bool affected_stale = false;
    /// Every affected element is a plain shape: its outline comes from its own properties
    /// alone, so several of them may be asked for theirs at once.
    bool affected_plain_shapes = false;
    mutable math::bezier::MultiBezier cached_shapes;
    mutable FrameTime cached_shapes_time = 0;
    mutable bool shapes_dirty = true;
};

/**
 * Base of the operators that change geometry: the affected geometry goes through process()
 * and the result stands in for the affected elements.
 */
class Modifier : public ShapeOperator
{
    Q_OBJECT

public:
    using ShapeOperator::ShapeOperator;

    NodeKind node_kind() const override { return NodeKind::Modifier; }

    virtual math::bezier::MultiBezier process(FrameTime time,
                                              const math::bezier::MultiBezier& shapes) const = 0;
    /// True when all affected geometry is processed together, false for one element at a time.
    virtual bool process_collected() const = 0;

    QRectF local_bounding_rect(FrameTime time) const override;
    void add_shapes(FrameTime time, math::bezier::MultiBezier& out,
                    const QTransform& transform) const override;
    void do_collect_shapes(const std::vector<ShapeElement*>& shapes, FrameTime time,
                           math::bezier::MultiBezier& out,
                           const QTransform& transform) const override;
    bool skip_stylers() const override;

    /**
     * The processed outlines of some of the elements this modifier affects, baked into plain
     * paths; null when this modifier cannot bake part of its input on its own (it paints in
     * ways plain paths cannot hold).
     */
    virtual std::unique_ptr<ShapeElement>
    to_path_of(const std::vector<ShapeElement*>& shapes) const;

    /// The most points one modifier's output may hold. Repeaters (nested ones multiply) and
    /// zig-zags grow their input many times over, and past this a document of a few bytes
    /// would ask for gigabytes.
    static constexpr qint64 max_output_points = 2000000;
    static qint64 point_count(const math::bezier::MultiBezier& shapes);
    /// How many of wanted copies of points_per_copy points each fit the output budget (at
    /// least one).
    static int copies_fitting(int wanted, qint64 points_per_copy);
    /// copies_fitting(), with a cut logged once per modifier.
    int copies_within_budget(int wanted, qint64 points_per_copy) const;

protected:
    QPainterPath to_painter_path_impl(FrameTime time) const override;

private:
    /// Set by whichever frame, painted on whichever thread, first cuts the copies.
    mutable std::atomic<bool> budget_warned = false;
};

} // namespace kelvane::model
