#include "document_node_graphics_item.hpp"

#include <QPaintEngine>
#include <QPainter>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"

namespace kelvane::gui::graphics {

DocumentNodeGraphicsItem::DocumentNodeGraphicsItem(model::VisualNode* node, QGraphicsItem* parent)
    : QGraphicsObject(parent), node_(node)
{
    // All at once: each change of flags goes through itemChange and the ancestors' flags, and
    // an undo putting back thousands of shapes makes two items for each.
    setFlags((flags() | ItemIsSelectable | ItemStacksBehindParent | ItemHasNoContents) &
             ~GraphicsItemFlags(ItemIsMovable));
    setBoundingRegionGranularity(0);

    // A shape element tells of every change of a visual property through its bounds as well,
    // and those reach the item through the scene; other nodes are few.
    if ( !qobject_cast<model::ShapeElement*>(node) )
        connect(node, &model::Object::visual_property_changed, this,
                &DocumentNodeGraphicsItem::shape_changed);

    visible = node->docnode_visible_recursive();
    refresh_shown();
}

DocumentNodeGraphicsItem::~DocumentNodeGraphicsItem() = default;

QRectF DocumentNodeGraphicsItem::boundingRect() const
{
    if ( dirty && node_ )
    {
        rect = node_->local_bounding_rect(node_->time());
        dirty = false;
    }
    return rect;
}

void DocumentNodeGraphicsItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

model::VisualNode* DocumentNodeGraphicsItem::node() const
{
    return node_;
}

DocumentNodeGraphicsItem::SelectionMode DocumentNodeGraphicsItem::selection_mode() const
{
    return selection_mode_;
}

void DocumentNodeGraphicsItem::set_selection_mode(SelectionMode mode)
{
    selection_mode_ = mode;
}

void DocumentNodeGraphicsItem::set_follows(Follows follows)
{
    follows_ = follows;
    refresh_followed();
}

void DocumentNodeGraphicsItem::node_changed(model::Document::VisualChange change)
{
    switch ( change )
    {
        case model::Document::VisualChange::Bounds:
            shape_changed();
            // A group's opacity and matrix, and an image's matrix, change with its bounds.
            refresh_followed();
            break;
        case model::Document::VisualChange::Visibility:
            if ( node_ )
                set_visible(node_->docnode_visible_recursive());
            break;
        case model::Document::VisualChange::Transform:
            refresh_followed();
            break;
        case model::Document::VisualChange::Lock:
        case model::Document::VisualChange::GroupColor:
            break;
    }
}

void DocumentNodeGraphicsItem::set_parked(bool park)
{
    parked = park;
    refresh_shown();
}

bool DocumentNodeGraphicsItem::is_parked() const
{
    return parked;
}

void DocumentNodeGraphicsItem::refresh_from_node()
{
    if ( !node_ )
        return;
    shape_changed();
    refresh_followed();
    set_visible(node_->docnode_visible_recursive());
}

void DocumentNodeGraphicsItem::refresh_followed()
{
    if ( follows_ == Follows::Nothing || !node_ )
        return;
    const model::FrameTime time = followed_time();
    const QTransform matrix = follows_ == Follows::LocalMatrix
                                  ? node_->local_transform_matrix(time)
                                  : node_->group_transform_matrix(time);
    // Compared first: an item keeps a transform only once one is set, and most groups have
    // none to keep.
    if ( transform() != matrix )
        setTransform(matrix);
    if ( follows_ == Follows::GroupMatrixAndOpacity )
    {
        const qreal group_opacity = static_cast<model::Group*>(node_.data())->opacity.get();
        if ( opacity() != group_opacity )
            setOpacity(group_opacity);
    }
}

model::FrameTime DocumentNodeGraphicsItem::followed_time() const
{
    return node_ ? node_->time() : 0;
}

void DocumentNodeGraphicsItem::set_visible(bool v)
{
    visible = v;
    refresh_shown();
}

void DocumentNodeGraphicsItem::set_visible_permitted(bool v)
{
    visible_permitted = v;
    refresh_shown();
}

void DocumentNodeGraphicsItem::refresh_shown()
{
    setVisible(visible && visible_permitted && !parked);
}

void DocumentNodeGraphicsItem::shape_changed()
{
    // The next query measures again; the scene keeps no index that would need telling.
    dirty = true;
    rect = QRectF();
}

QPainterPath ShapeGraphicsItem::shape() const
{
    // A text keeps its outline out of the painter path its group fills, so it is hit by its glyphs.
    if ( auto text = qobject_cast<model::TextShape*>(node()) )
        return text->shape_data(text->time());
    if ( auto element = qobject_cast<model::ShapeElement*>(node()) )
        return element->to_painter_path(element->time());
    return DocumentNodeGraphicsItem::shape();
}

PreCompGraphicsItem::PreCompGraphicsItem(model::PreCompLayer* layer, QGraphicsItem* parent)
    : DocumentNodeGraphicsItem(layer, parent), layer(layer)
{
    set_follows(Follows::LocalMatrix);
    if ( model::Document* document = layer->document() )
    {
        connect(document, &model::Document::current_time_changed, this,
                &PreCompGraphicsItem::time_changed);
        // The composition shown may be any of the document's, and so may those it shows.
        connect(document, &model::Document::graphics_invalidated, this,
                &PreCompGraphicsItem::contents_changed);
        connect(document, &model::Document::visual_node_changed, this,
                &PreCompGraphicsItem::contents_changed);
        connect(document, &model::Document::child_list_changed, this,
                &PreCompGraphicsItem::contents_changed);
    }
}

bool PreCompGraphicsItem::contains(const QPointF& point) const
{
    // What falls outside the layer's rectangle is clipped away when it paints.
    return boundingRect().contains(point) && outline().contains(point);
}

QPainterPath PreCompGraphicsItem::shape() const
{
    QPainterPath clip;
    clip.addRect(boundingRect());
    return outline().united().intersected(clip);
}

model::FrameTime PreCompGraphicsItem::followed_time() const
{
    if ( layer )
        if ( model::VisualNode* parent = layer->docnode_visual_parent() )
            return parent->time();
    return DocumentNodeGraphicsItem::followed_time();
}

void PreCompGraphicsItem::time_changed()
{
    // A time-shifted layer's own time may stay put while its parent's moves its matrix.
    refresh_followed();
}

void PreCompGraphicsItem::contents_changed()
{
    cached_valid = false;
}

const PreCompOutline& PreCompGraphicsItem::outline() const
{
    const model::FrameTime time = followed_time();
    if ( !cached_valid || !(time == cached_time) )
    {
        cached = PreCompOutline(layer, time);
        cached_time = time;
        cached_valid = true;
    }
    return cached;
}

CompositionItem::CompositionItem(model::Composition* composition, QGraphicsItem* parent)
    : DocumentNodeGraphicsItem(composition, parent), composition(composition)
{
    setFlag(ItemIsSelectable, false);
    setFlag(ItemHasNoContents, false);
    set_selection_mode(None);
    if ( model::Document* document = composition->document() )
    {
        // The boxes the groups paint within go with any change that could move one: those of
        // the node changed and its ancestors, or all of them.
        connect(document, &model::Document::graphics_invalidated, this, [this, document] {
            forget_boxes_of(document->graphics_changed_object());
            update();
        });
        connect(document, &model::Document::visual_node_changed, this,
                [this](model::DocumentNode* node) { boxes.forget_up(visual(node)); });
        connect(document, &model::Document::child_list_changed, this,
                &CompositionItem::child_list_changed);
        connect(document, &model::Document::current_time_changed, this,
                [this] { boxes.clear(); });
    }
    connect(composition, &model::Composition::width_changed, this, &CompositionItem::size_changed);
    connect(composition, &model::Composition::height_changed, this, &CompositionItem::size_changed);
}

const model::VisualNode* CompositionItem::visual(const model::DocumentNode* node)
{
    return node && node->docnode_is_visual() ? static_cast<const model::VisualNode*>(node)
                                             : nullptr;
}

void CompositionItem::forget_boxes_of(const model::Object* changed)
{
    // The node the object is a part of (a group's matrix, a layer's mask, a text's font);
    // anything else (an asset, the pixels of an image) may show in any group.
    constexpr int max_parts = 8;
    for ( int steps = 0; changed && steps < max_parts; steps++ )
    {
        if ( auto node = qobject_cast<const model::VisualNode*>(changed) )
        {
            boxes.forget_up(node);
            return;
        }
        changed = changed->sub_object_owner();
    }
    boxes.clear();
}

void CompositionItem::child_list_changed(model::DocumentNode* parent, model::DocumentNode* child,
                                         model::Document::ChildChange change)
{
    const model::VisualNode* node = visual(child);
    // The layers parented to a layer follow its matrix from wherever they are.
    if ( node && node->docnode_group_child_count() > 0 )
    {
        boxes.clear();
        return;
    }
    boxes.forget_up(visual(parent));
    // The boxes of a node taken out go with it (its address may come back as another node's),
    // and a node put in has none yet.
    if ( change != model::Document::ChildChange::Moved )
        boxes.forget_below(node);
}

void CompositionItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if ( !composition )
        return;
    const model::FrameTime time = composition->time();
    model::PaintArea area(painter, time, exposed_only ? exposed_part(painter) : QRegion(), boxes);
    composition->paint(painter, time, model::VisualNode::Canvas, nullptr);
}

QRegion CompositionItem::exposed_part(const QPainter* painter) const
{
    // The device's clip is the part of the window being painted; a view that shows all of the
    // composition and paints all of it has nothing to leave out, nor a box to measure.
    const QPaintEngine* engine = painter->paintEngine();
    if ( !engine )
        return {};
    const QRegion exposed = engine->systemClip();
    const QTransform& device = painter->deviceTransform();
    if ( exposed.isEmpty() || device.type() == QTransform::TxProject )
        return exposed;
    const QRect shown = device.mapRect(boundingRect()).toAlignedRect();
    return (QRegion(shown) - exposed).isEmpty() ? QRegion() : exposed;
}

void CompositionItem::set_exposed_only(bool only)
{
    exposed_only = only;
}

void CompositionItem::size_changed()
{
    prepareGeometryChange();
    shape_changed();
}

} // namespace kelvane::gui::graphics
