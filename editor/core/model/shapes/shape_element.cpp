#include "editor/core/model/shapes/shape_element.hpp"

#include <algorithm>
#include <utility>

#include <QMetaMethod>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/mapped_bounds.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"

namespace kelvane::model {

ShapeElement::ShapeElement(Document* document) : ShapeElement(document, std::make_unique<Private>())
{}

ShapeElement::ShapeElement(Document* document, std::unique_ptr<Private> d)
    : VisualNode(document, std::move(d))
{}

ShapeElement::~ShapeElement() = default;

ShapeElement::Private* ShapeElement::sd() const
{
    return static_cast<Private*>(d.get());
}

ShapeListProperty* ShapeElement::owner() const
{
    return sd()->owner;
}

ShapeListProperty* ShapeElement::siblings() const
{
    return sd()->owner;
}

int ShapeElement::position() const
{
    return sd()->position;
}

Composition* ShapeElement::owner_composition() const
{
    return sd()->owner_composition;
}

void ShapeElement::set_position(ShapeListProperty* list, int index)
{
    Private* p = sd();
    p->owner = list;
    p->position = index;
    on_list_changed();
    emit position_updated();

    if ( !list )
        return;

    Object* holder = list->object();
    Composition* new_comp = nullptr;
    if ( !holder )
        new_comp = nullptr;
    else if ( auto comp = qobject_cast<Composition*>(holder) )
        new_comp = comp;
    else if ( auto element = qobject_cast<ShapeElement*>(holder) )
        new_comp = element->owner_composition();
    else
        return; // a list of something else: the composition stays as it was

    refresh_owner_composition(new_comp);
}

void ShapeElement::clear_owner()
{
    if ( auto op = qobject_cast<ShapeOperator*>(this) )
        op->refresh_affected();
    Private* p = sd();
    p->in_list = false;
    p->owner = nullptr;
    p->owner_composition = nullptr;
    p->position = -1;
}

void ShapeElement::refresh_owner_composition(Composition* composition)
{
    Private* p = sd();
    if ( composition == p->owner_composition )
        return;
    Composition* old_comp = p->owner_composition;
    p->owner_composition = composition;
    on_composition_changed(old_comp, composition);
}

void ShapeElement::on_composition_changed(Composition*, Composition*) {}

QPainterPath ShapeElement::to_painter_path(FrameTime time) const
{
    // Frames painted at once on several threads would each store their own time here.
    if ( !FrameWorkers::keeps_per_time(this) )
        return to_painter_path_impl(time);
    Private* p = sd();
    // A NaN time never equals the cached one, so it is recomputed every time.
    if ( p->dirty || !(time == p->cached_time) )
    {
        p->cached_path = to_painter_path_impl(time);
        p->dirty = false;
        p->cached_time = time;
    }
    return p->cached_path;
}

math::bezier::MultiBezier ShapeElement::shapes(FrameTime time) const
{
    math::bezier::MultiBezier out;
    add_shapes(time, out, QTransform());
    return out;
}

bool ShapeElement::feed_shapes(FrameTime time, const ShapeTake& take) const
{
    math::bezier::MultiBezier made;
    add_shapes(time, made, QTransform());
    for ( const math::bezier::Bezier& bezier : made.beziers() )
        if ( !take(bezier) )
            return false;
    return true;
}

QPainterPath ShapeElement::to_clip(FrameTime time) const
{
    return to_painter_path(time);
}

std::unique_ptr<ShapeElement> ShapeElement::to_path() const
{
    std::unique_ptr<Object> clone = clone_impl();
    if ( auto element = qobject_cast<ShapeElement*>(clone.get()) )
    {
        clone.release();
        return std::unique_ptr<ShapeElement>(element);
    }
    return {};
}

void ShapeElement::on_property_changed(const BaseProperty* prop, const QVariant&)
{
    if ( prop->traits().has(PropertyTraits::Visual) )
        propagate_bounding_rect_changed();
}

void ShapeElement::on_parent_changed(DocumentNode*, DocumentNode* new_parent)
{
    // Changed bounds reach the parent through propagate_bounding_rect_changed, which walks
    // up the tree; a signal relay as well would tell every ancestor once more per level.
    if ( !new_parent && sd()->owner_composition )
    {
        Composition* old_comp = sd()->owner_composition;
        sd()->owner_composition = nullptr;
        on_composition_changed(old_comp, nullptr);
    }
}

void ShapeElement::connectNotify(const QMetaMethod& signal)
{
    VisualNode::connectNotify(signal);
    if ( signal != QMetaMethod::fromSignal(&ShapeElement::siblings_changed) )
        return;
    if ( ++sd()->sibling_listeners == 1 && sd()->in_list && owner() )
        owner()->sibling_listeners_changed(this, true);
}

void ShapeElement::disconnectNotify(const QMetaMethod& signal)
{
    // A disconnection of every signal at once comes with an invalid method; the count then
    // stays as it is, which at worst tells an element that nobody listens to any more.
    VisualNode::disconnectNotify(signal);
    if ( signal != QMetaMethod::fromSignal(&ShapeElement::siblings_changed) )
        return;
    if ( sd()->sibling_listeners > 0 && --sd()->sibling_listeners == 0 && sd()->in_list && owner() )
        owner()->sibling_listeners_changed(this, false);
}

void ShapeElement::on_graphics_changed()
{
    invalidate_painter_path();
}

void ShapeElement::invalidate_painter_path()
{
    sd()->dirty = true;
}

// ---- Shape list ------------------------------------------------------------------------

int ObjectListProperty<ShapeElement>::past_first_modifier() const
{
    for ( int i = 0; i < size(); i++ )
        if ( at(i)->node_kind() == VisualNode::NodeKind::Modifier )
            return i + 1;
    return size();
}

QVarLengthArray<ShapeElement*, 8> ObjectListProperty<ShapeElement>::non_shapes_in_order() const
{
    // Inside a ShapeListBatch later places may be stale: the list itself gives the order.
    if ( stale_from_ >= 0 )
    {
        QVarLengthArray<ShapeElement*, 8> listed;
        for ( ShapeElement* element : *this )
            if ( element->sd()->non_shape_slot >= 0 )
                listed.push_back(element);
        return listed;
    }
    // Each place is read once, and a record already in order (as a list filled from first to
    // last keeps it) is not sorted again: a layer of thousands of groups is painted often.
    QVarLengthArray<std::pair<int, ShapeElement*>, 8> placed;
    placed.reserve(qsizetype(non_shapes_.size()));
    for ( ShapeElement* element : non_shapes_ )
        placed.push_back({element->position(), element});
    auto by_place = [](const auto& a, const auto& b) { return a.first < b.first; };
    if ( !std::is_sorted(placed.begin(), placed.end(), by_place) )
        std::sort(placed.begin(), placed.end(), by_place);
    QVarLengthArray<ShapeElement*, 8> ordered;
    ordered.reserve(placed.size());
    for ( const auto& [place, element] : placed )
        ordered.push_back(element);
    return ordered;
}

std::optional<QRectF> ShapeElement::painted_area(FrameTime time) const
{
    return local_bounding_rect(time);
}

QRectF mapped_bounds(const QTransform& matrix, const QRectF& rect)
{
    // The corners in a polygon's order, kept or moved as a polygon is by no transform or a
    // translation alone.
    QPointF mapped[] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    const QTransform::TransformationType type = matrix.type();
    if ( type == QTransform::TxTranslate )
        for ( QPointF& corner : mapped )
            corner += QPointF(matrix.dx(), matrix.dy());
    else if ( type != QTransform::TxNone )
        for ( QPointF& corner : mapped )
            corner = matrix.map(corner);
    qreal min_x = mapped[0].x(), max_x = min_x, min_y = mapped[0].y(), max_y = min_y;
    for ( int i = 1; i < 4; i++ )
    {
        const qreal x = mapped[i].x(), y = mapped[i].y();
        if ( x < min_x )
            min_x = x;
        else if ( x > max_x )
            max_x = x;
        if ( y < min_y )
            min_y = y;
        else if ( y > max_y )
            max_y = y;
    }
    return QRectF(min_x, min_y, max_x - min_x, max_y - min_y);
}

QRectF ObjectListProperty<ShapeElement>::bounding_rect(FrameTime time) const
{
    QRectF result;
    for ( int i = 0, end = past_first_modifier(); i < end; i++ )
    {
        ShapeElement* element = at(i);
        QRectF rect = element->local_bounding_rect(time);
        if ( rect.width() == 0 && rect.height() == 0 )
            continue;
        QRectF mapped = mapped_bounds(element->local_transform_matrix(time), rect);
        if ( result.width() != 0 || result.height() != 0 )
            result |= mapped;
        else
            result = mapped;
    }
    return result;
}

std::unique_ptr<ShapeElement> ObjectListProperty<ShapeElement>::remove(int index)
{
    if ( index >= 0 && index < size() )
    {
        ShapeElement* element = at(index);
        if ( auto op = qobject_cast<ShapeOperator*>(element) )
            op->refresh_affected();
        element->sd()->in_list = false;
        leaving_ = element;
    }
    std::unique_ptr<ShapeElement> removed = detail::ObjectListProperty<ShapeElement>::remove(index);
    leaving_ = nullptr;
    return removed;
}

int ObjectListProperty<ShapeElement>::find_index(ShapeElement* element) const
{
    return shape_index(*this, element);
}

void ObjectListProperty<ShapeElement>::forget_owner_bounds() const
{
    // Before anyone hears of the change: a receiver may measure the owner, or a group above
    // it, at once.
    for ( auto node = qobject_cast<const VisualNode*>(object()); node;
          node = node->docnode_visual_parent() )
        node->forget_kept_bounds();
}

void ObjectListProperty<ShapeElement>::on_insert(int index)
{
    forget_owner_bounds();
    ShapeElement* inserted = at(index);
    inserted->sd()->in_list = true;
    if ( auto op = qobject_cast<ShapeOperator*>(inserted) )
        operators_.push_back(op);
    if ( inserted->node_kind() != VisualNode::NodeKind::Shape )
        add_non_shape(inserted);
    if ( inserted->sd()->sibling_listeners > 0 )
        sibling_listeners_.push_back(inserted);

    if ( defer_renumbering(index, 1) )
    {
        // Its owner and composition now; its index again when the batch renumbers.
        inserted->set_position(this, index);
        return;
    }
    for ( int j = size() - 1; j >= index; j-- )
        at(j)->set_position(this, j);
    notify_siblings(0, index - 1, false);
}

void ObjectListProperty<ShapeElement>::on_remove(int index)
{
    forget_owner_bounds();
    // The records go without a walk over the list, which emptying a long list one element at
    // a time would repeat for every element. remove() names the element taken out; else,
    // until the renumbering below, it is the only one whose kept place is `index` (inside a
    // batch later elements may keep stale places, and remove() always names it there).
    ShapeElement* leaving = leaving_;
    auto taken = [index, leaving](const ShapeElement* element) {
        return leaving ? element == leaving : element->position() == index;
    };
    std::erase_if(operators_, taken);
    std::erase_if(sibling_listeners_, taken);
    if ( !leaving )
    {
        auto found = std::find_if(non_shapes_.begin(), non_shapes_.end(), taken);
        leaving = found == non_shapes_.end() ? nullptr : *found;
    }
    if ( leaving )
        drop_non_shape(leaving);

    if ( defer_renumbering(index, -1) )
        return;
    for ( int j = size() - 1; j >= index; j-- )
        at(j)->set_position(this, j);
    notify_siblings(0, index - 1, false);
}

void ObjectListProperty<ShapeElement>::on_move(int from, int to)
{
    forget_owner_bounds();
    // A move renumbers only the range it crosses: what a batch left stale is settled first.
    if ( stale_from_ >= 0 )
        flush_renumbering();
    for ( int j = std::min(from, to), last = std::max(from, to); j <= last; j++ )
        at(j)->set_position(this, j);
    notify_siblings(0, std::max(from, to), true);
}

void ObjectListProperty<ShapeElement>::add_non_shape(ShapeElement* element)
{
    element->sd()->non_shape_slot = int(non_shapes_.size());
    non_shapes_.push_back(element);
}

void ObjectListProperty<ShapeElement>::drop_non_shape(ShapeElement* element)
{
    int slot = element->sd()->non_shape_slot;
    if ( slot < 0 )
        return;
    if ( slot >= int(non_shapes_.size()) || non_shapes_[slot] != element )
    {
        auto found = std::find(non_shapes_.begin(), non_shapes_.end(), element);
        if ( found == non_shapes_.end() )
            return;
        slot = int(found - non_shapes_.begin());
    }
    // The last one takes its place: the record keeps no order.
    ShapeElement* last = non_shapes_.back();
    non_shapes_[slot] = last;
    last->sd()->non_shape_slot = slot;
    non_shapes_.pop_back();
    element->sd()->non_shape_slot = -1;
}

void ObjectListProperty<ShapeElement>::notify_siblings(int first, int last, bool ascending)
{
    std::vector<ShapeElement*> targets;
    for ( ShapeElement* element : sibling_listeners_ )
        if ( element->position() >= first && element->position() <= last )
            targets.push_back(element);
    std::sort(targets.begin(), targets.end(), [ascending](ShapeElement* a, ShapeElement* b) {
        return ascending ? a->position() < b->position() : a->position() > b->position();
    });
    // A receiver may change the list; positions are read before anyone is told, and the
    // operators concerned know before any receiver could ask them.
    for ( ShapeOperator* op : operators_ )
        if ( op->position() >= first && op->position() <= last )
            op->on_list_changed();
    for ( ShapeElement* element : targets )
        emit element->siblings_changed();
}

namespace {
int batch_depth = 0;
/// Lists changed inside the open batch, each once.
std::vector<ShapeListProperty*> batch_pending;
} // namespace

ObjectListProperty<ShapeElement>::~ObjectListProperty()
{
    if ( stale_from_ >= 0 )
        std::erase(batch_pending, this);
}

bool ObjectListProperty<ShapeElement>::defer_renumbering(int index, int shift)
{
    if ( batch_depth == 0 )
        return false;
    if ( stale_from_ < 0 )
    {
        batch_pending.push_back(this);
        stale_from_ = index;
        changed_before_ = index;
        return true;
    }
    stale_from_ = std::min(stale_from_, index);
    // The highest change point so far, in the indexes the list has after this change.
    if ( changed_before_ > index )
        changed_before_ += shift;
    changed_before_ = std::max(changed_before_, index);
    return true;
}

void ObjectListProperty<ShapeElement>::flush_renumbering()
{
    const int from = stale_from_;
    const int before = std::min(changed_before_, size());
    stale_from_ = -1;
    changed_before_ = 0;
    for ( int j = size() - 1; j >= from; j-- )
        at(j)->set_position(this, j);
    notify_siblings(0, before - 1, false);
}

ShapeListBatch::ShapeListBatch()
{
    ++batch_depth;
}

ShapeListBatch::~ShapeListBatch()
{
    if ( --batch_depth > 0 )
        return;
    // A receiver may change lists again; those changes are outside this batch.
    std::vector<ShapeListProperty*> lists;
    lists.swap(batch_pending);
    for ( ShapeListProperty* list : lists )
        list->flush_renumbering();
}

void ObjectListProperty<ShapeElement>::sibling_listeners_changed(ShapeElement* element,
                                                                 bool listening)
{
    auto found = std::find(sibling_listeners_.begin(), sibling_listeners_.end(), element);
    if ( listening && found == sibling_listeners_.end() )
        sibling_listeners_.push_back(element);
    else if ( !listening && found != sibling_listeners_.end() )
        sibling_listeners_.erase(found);
}

std::vector<std::unique_ptr<ShapeElement>> take_shapes(ShapeListProperty& list, int first)
{
    std::vector<std::unique_ptr<ShapeElement>> taken;
    ShapeListBatch batch;
    while ( list.size() > first )
        taken.push_back(list.remove(first));
    return taken;
}

int shape_index(const ShapeListProperty& list, const DocumentNode* node)
{
    auto shape = qobject_cast<const ShapeElement*>(node);
    if ( !shape || shape->owner() != &list )
        return -1;
    int index = shape->position();
    if ( index >= 0 && index < list.size() && list[index] == shape )
        return index;
    // A place not kept up to date yet (in the middle of a change to the list): look for it.
    for ( int i = 0; i < list.size(); i++ )
        if ( list[i] == shape )
            return i;
    return -1;
}

} // namespace kelvane::model
