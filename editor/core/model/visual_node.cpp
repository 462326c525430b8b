#include "editor/core/model/visual_node.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QPointer>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/rasterizer/device_reach.hpp"
#include "editor/core/model/shapes/opacity_layer.hpp"
#include "editor/core/model/shapes/painted_boxes.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"
#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::model {

namespace {

/**
 * The ancestors told of changed bounds while a tree moves in time or a batch lasts. Each
 * change inside would walk up to the composition, telling every ancestor once per changed
 * value; the ancestors are told once instead, deepest first, when the outermost one ends.
 */
struct TimeMove
{
    int depth = 0;
    std::vector<QPointer<VisualNode>> pending;
};

thread_local TimeMove time_move;

/// Tells the node's document along with the node's own signal for the change.
void tell_document(VisualNode* node, Document::VisualChange change)
{
    if ( Document* document = node->document(); document && document->visual_nodes_watched() )
        emit document->visual_node_changed(node, change);
}

/// The node's own bounds signal, and its document.
void tell_bounds(VisualNode* node)
{
    if ( node->has_receivers() )
        emit node->bounding_rect_changed();
    tell_document(node, Document::VisualChange::Bounds);
}

/// The depths of nodes in the tree, each node walked over once however many lie under it: the
/// nodes of a chain thousands deep would otherwise each walk up all of it.
class TreeDepths
{
public:
    int operator()(const VisualNode* node)
    {
        std::vector<const VisualNode*> path;
        int depth = -1;
        for ( const VisualNode* at = node; at; at = at->docnode_visual_parent() )
        {
            if ( const auto found = known.find(at); found != known.end() )
            {
                depth = found->second;
                break;
            }
            path.push_back(at);
        }
        for ( auto at = path.rbegin(); at != path.rend(); ++at )
            known.emplace(*at, ++depth);
        return depth;
    }

private:
    std::unordered_map<const VisualNode*, int> known;
};

} // namespace

VisualNode::VisualNode(Document* document) : VisualNode(document, std::make_unique<Private>()) {}

VisualNode::VisualNode(Document* document, std::unique_ptr<Private> d)
    : DocumentNode(document, std::move(d))
{}

VisualNode::~VisualNode() = default;

VisualNode::Private* VisualNode::dd() const
{
    return static_cast<Private*>(d.get());
}

void VisualNode::forget_kept_bounds() const
{
    dd()->bounds_kept = false;
}

VisualNode* VisualNode::docnode_visual_parent() const
{
    DocumentNode* parent = docnode_parent();
    return parent && parent->docnode_is_visual() ? static_cast<VisualNode*>(parent) : nullptr;
}

VisualNode* VisualNode::docnode_fuzzy_parent() const
{
    if ( VisualNode* group = docnode_group_parent() )
        return group;
    return docnode_visual_parent();
}

VisualNode* VisualNode::docnode_visual_child(int index) const
{
    DocumentNode* child = docnode_child(index);
    return child && child->docnode_is_visual() ? static_cast<VisualNode*>(child) : nullptr;
}

VisualNode* VisualNode::docnode_group_parent() const
{
    return nullptr;
}

int VisualNode::docnode_group_child_count() const
{
    return 0;
}

VisualNode* VisualNode::docnode_group_child(int) const
{
    return nullptr;
}

QTransform VisualNode::local_transform_matrix(FrameTime) const
{
    return {};
}

bool VisualNode::docnode_valid_color() const
{
    const QColor& color = group_color.get();
    return color.isValid() && color.alpha() > 0;
}

const VisualNode* VisualNode::docnode_coloured_ancestor() const
{
    // Bounded: a parent layer moved inside the layer it parents would close a loop.
    const VisualNode* node = this;
    for ( int steps = 0; node && steps < utils::limits::max_ancestor_steps; steps++ )
    {
        if ( node->docnode_valid_color() )
            return node;
        node = node->docnode_fuzzy_parent();
    }
    return nullptr;
}

QColor VisualNode::docnode_group_color() const
{
    if ( const VisualNode* node = docnode_coloured_ancestor() )
        return node->group_color.get();
    return QColor(Qt::transparent);
}

bool VisualNode::docnode_visible_recursive() const
{
    for ( const VisualNode* node = this; node; node = node->docnode_visual_parent() )
        if ( !node->visible.get() )
            return false;
    return true;
}

bool VisualNode::docnode_locked_recursive() const
{
    for ( const VisualNode* node = this; node; node = node->docnode_visual_parent() )
        if ( node->locked.get() )
            return true;
    return false;
}

bool VisualNode::docnode_selectable() const
{
    for ( const VisualNode* node = this; node; node = node->docnode_visual_parent() )
        if ( !node->visible.get() || node->locked.get() )
            return false;
    return true;
}

QTransform VisualNode::transform_matrix(FrameTime t) const
{
    return transform_matrix_within(t, 0);
}

QTransform VisualNode::transform_matrix_within(FrameTime t, int steps) const
{
    // Past the bound only a loop of parents is left, whose matrix has no answer.
    if ( ++steps >= utils::limits::max_ancestor_steps )
        return local_transform_matrix(t);
    const VisualNode* parent = docnode_visual_parent();
    const VisualNode* group = docnode_group_parent();
    const QTransform parent_matrix =
        parent ? parent->transform_matrix_within(t, steps) : QTransform();
    const QTransform group_matrix =
        group ? group->transform_matrix_within(t, steps) : QTransform();
    return transform_matrix_over(t, parent ? &parent_matrix : nullptr,
                                 group ? &group_matrix : nullptr);
}

QTransform VisualNode::transform_matrix_over(FrameTime t, const QTransform* parent,
                                             const QTransform* group) const
{
    QTransform matrix = local_transform_matrix(t);
    if ( parent )
        matrix *= *parent;
    if ( group )
        matrix *= *group;
    return matrix;
}

QTransform VisualNode::group_transform_matrix(FrameTime t) const
{
    QTransform matrix = local_transform_matrix(t);
    if ( VisualNode* group = docnode_group_parent() )
        matrix *= group->transform_matrix_within(t, 1);
    return matrix;
}

void VisualNode::propagate_transform_matrix_changed(const QTransform& t, const QTransform& group)
{
    propagate_transform_matrix_within(t, group, 0);
}

void VisualNode::propagate_transform_matrix_within(const QTransform& t, const QTransform& group,
                                                   int steps)
{
    emit transform_matrix_changed(t);
    emit group_transform_matrix_changed(group);
    tell_document(this, Document::VisualChange::Transform);
    if ( ++steps >= utils::limits::max_ancestor_steps )
        return;

    for ( int i = 0, count = docnode_group_child_count(); i < count; i++ )
    {
        VisualNode* child = docnode_group_child(i);
        QTransform local = child->local_transform_matrix(child->time());
        child->propagate_transform_matrix_within(local * t, local * group, steps);
    }

    for ( int i = 0, count = docnode_child_count(); i < count; i++ )
    {
        VisualNode* child = docnode_visual_child(i);
        if ( !child )
            continue;
        QTransform local = child->local_transform_matrix(child->time());
        child->propagate_transform_matrix_within(local * t, local, steps);
    }
}

void VisualNode::propagate_bounding_rect_changed()
{
    forget_kept_bounds();
    on_graphics_changed();
    tell_bounds(this);
    for ( VisualNode* node = docnode_visual_parent(); node; node = node->docnode_visual_parent() )
    {
        // Forgotten at once, even when the ancestor hears of the change later: nothing keeps
        // bounds while it waits, and those above a waiting one wait as well.
        node->forget_kept_bounds();
        if ( time_move.depth > 0 )
        {
            // An ancestor already waiting has its own ancestors waiting as well.
            if ( node->dd()->bounds_pending )
                break;
            node->dd()->bounds_pending = true;
            time_move.pending.emplace_back(node);
            continue;
        }
        node->on_graphics_changed();
        tell_bounds(node);
    }
}

void VisualNode::set_time(FrameTime t)
{
    time_move.depth++;
    DocumentNode::set_time(t);
    if ( --time_move.depth == 0 )
        tell_waiting_ancestors();
}

VisualNode::BoundsBatch::BoundsBatch()
{
    time_move.depth++;
}

VisualNode::BoundsBatch::~BoundsBatch()
{
    if ( --time_move.depth == 0 )
        tell_waiting_ancestors();
}

[[gnu::noinline]] void VisualNode::tell_waiting_ancestors()
{
    // Deepest first, as the walk up would have told them; guarded, since a receiver may
    // remove nodes that are still to be told.
    std::vector<std::pair<int, QPointer<VisualNode>>> told;
    TreeDepths tree_depth;
    for ( const QPointer<VisualNode>& node : std::exchange(time_move.pending, {}) )
    {
        if ( !node )
            continue;
        node->dd()->bounds_pending = false;
        told.emplace_back(tree_depth(node), node);
    }
    std::stable_sort(told.begin(), told.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for ( const auto& [depth, node] : told )
    {
        if ( !node )
            continue;
        node->on_graphics_changed();
        tell_bounds(node);
    }
}

void VisualNode::propagate_visible(bool visible_now)
{
    if ( !visible.get() )
        return;
    emit docnode_visible_recursive_changed(visible_now);
    tell_document(this, Document::VisualChange::Visibility);
    for ( int i = 0, count = docnode_child_count(); i < count; i++ )
        if ( VisualNode* child = docnode_visual_child(i) )
            child->propagate_visible(visible_now);
}

void VisualNode::on_visible_changed(bool visible_now)
{
    emit docnode_visible_changed(visible_now);
    emit docnode_visible_recursive_changed(visible_now);
    tell_document(this, Document::VisualChange::Visibility);
    for ( int i = 0, count = docnode_child_count(); i < count; i++ )
        if ( VisualNode* child = docnode_visual_child(i) )
            child->propagate_visible(visible_now);
}

void VisualNode::on_locked_changed(bool locked_now)
{
    emit docnode_locked_changed(locked_now);
    tell_document(this, Document::VisualChange::Lock);
}

void VisualNode::on_group_color_changed(const QColor&)
{
    if ( QPixmap* icon = dd()->group_icon.get() )
        icon->fill(docnode_valid_color() ? group_color.get() : QColor(Qt::white));
    docnode_on_update_group();
}

void VisualNode::docnode_on_update_group()
{
    docnode_on_update_group_within(0);
}

void VisualNode::docnode_on_update_group_within(int steps)
{
    emit docnode_group_color_changed(docnode_group_color());
    tell_document(this, Document::VisualChange::GroupColor);
    if ( ++steps < utils::limits::max_ancestor_steps )
    {
        for ( int i = 0, count = docnode_group_child_count(); i < count; i++ )
            docnode_group_child(i)->docnode_on_update_group_within(steps);
        for ( int i = 0, count = docnode_child_count(); i < count; i++ )
            if ( VisualNode* child = docnode_visual_child(i) )
                child->docnode_on_update_group_within(steps);
    }
    emit group_transform_matrix_changed(group_transform_matrix(time()));
    tell_document(this, Document::VisualChange::Transform);
}

QIcon VisualNode::instance_icon() const
{
    // The icon of the nearest ancestor with a colour, or of the last one reached.
    const VisualNode* node = docnode_coloured_ancestor();
    if ( !node )
    {
        node = this;
        for ( int steps = 0;
              node->docnode_fuzzy_parent() && steps < utils::limits::max_ancestor_steps; steps++ )
            node = node->docnode_fuzzy_parent();
    }

    std::unique_ptr<QPixmap>& icon = node->dd()->group_icon;
    if ( !icon )
    {
        icon = std::make_unique<QPixmap>(33, 33);
        icon->fill(node->docnode_group_color());
    }
    return QIcon(*icon);
}

bool VisualNode::is_modifier(const VisualNode* node)
{
    return node && node->node_kind() == NodeKind::Modifier;
}

void VisualNode::paint(QPainter* painter, FrameTime t, PaintMode mode, Modifier* modifier) const
{
    if ( !visible.get() )
        return;

    painter->save();
    painter->setTransform(group_transform_matrix(t), true);
    if ( paints_finitely(painter) )
    {
        on_paint(painter, t, mode, modifier);
        paint_children_as_one(painter, t, mode, modifier);
    }
    painter->restore();
}

bool VisualNode::paints_nothing(FrameTime) const
{
    return !visible.get();
}

std::optional<QRectF> VisualNode::painted_area(FrameTime) const
{
    return std::nullopt;
}

bool VisualNode::children_paint_apart(FrameTime t) const
{
    int painting = 0;
    for ( int i = 0, count = docnode_child_count(); i < count && painting < 2; i++ )
    {
        VisualNode* child = docnode_visual_child(i);
        if ( !child || child->node_kind() == NodeKind::Shape )
            continue;
        painting += !child->paints_nothing(t);
        if ( is_modifier(child) )
            break;
    }
    return painting > 1;
}

void VisualNode::paint_children_as_one(QPainter* painter, FrameTime t, PaintMode mode,
                                       Modifier* modifier) const
{
    // An opaque node, or one with a single painted part, paints its parts straight on: the
    // layer costs an image the size of what it covers.
    if ( painter->opacity() >= 1 || !children_paint_apart(t) )
        return paint_children(painter, t, mode, modifier);
    paint_as_one_layer(painter, painted_area(t),
                       [&](QPainter* layer) { paint_children(layer, t, mode, modifier); });
}

void VisualNode::paint_children(QPainter* painter, FrameTime t, PaintMode mode,
                                Modifier* modifier) const
{
    for ( int i = 0, count = docnode_child_count(); i < count; i++ )
    {
        VisualNode* child = docnode_visual_child(i);
        // A shape paints nothing itself (the stylers before it draw its outline) and has no
        // children: passing it by spares a painter state saved and restored for nothing.
        if ( !child || child->node_kind() == NodeKind::Shape ||
             PaintArea::passes_by(child, painter, t, modifier) )
            continue;
        child->paint(painter, t, mode, modifier);
        if ( is_modifier(child) )
            break;
    }
}

void VisualNode::on_paint(QPainter*, FrameTime, PaintMode, Modifier*) const {}

} // namespace kelvane::model
