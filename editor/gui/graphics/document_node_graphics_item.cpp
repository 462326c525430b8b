#include "document_node_graphics_item.hpp"

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"

namespace kelvane::gui::graphics {

DocumentNodeGraphicsItem::DocumentNodeGraphicsItem(model::VisualNode* node, QGraphicsItem* parent)
    : QGraphicsObject(parent), node_(node)
{
    setFlag(ItemIsSelectable, true);
    setFlag(ItemIsMovable, false);
    setFlag(ItemStacksBehindParent, true);
    setFlag(ItemHasNoContents, true);
    setBoundingRegionGranularity(0);

    // A shape element tells of every change of a visual property through its bounds as well:
    // one connection serves, one fewer for every shape of the document.
    if ( !qobject_cast<model::ShapeElement*>(node) )
        connect(node, &model::Object::visual_property_changed, this,
                &DocumentNodeGraphicsItem::shape_changed);
    connect(node, &model::VisualNode::bounding_rect_changed, this, &DocumentNodeGraphicsItem::shape_changed);
    connect(node, &model::VisualNode::docnode_visible_recursive_changed, this, &DocumentNodeGraphicsItem::set_visible);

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

void DocumentNodeGraphicsItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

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

bool DocumentNodeGraphicsItem::is_visible_permitted() const
{
    return visible_permitted;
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
    setVisible(visible && visible_permitted);
}

void DocumentNodeGraphicsItem::shape_changed()
{
    // The next query measures again; the scene keeps no index that would need telling.
    dirty = true;
    rect = QRectF();
}

void DocumentNodeGraphicsItem::set_transform_matrix(const QTransform& t)
{
    setTransform(t);
}

void DocumentNodeGraphicsItem::set_opacity(double op)
{
    setOpacity(op);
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

CompositionItem::CompositionItem(model::Composition* composition, QGraphicsItem* parent)
    : DocumentNodeGraphicsItem(composition, parent), composition(composition)
{
    setFlag(ItemIsSelectable, false);
    setFlag(ItemHasNoContents, false);
    set_selection_mode(None);
    if ( model::Document* document = composition->document() )
        connect(document, &model::Document::graphics_invalidated, this, [this] { update(); });
    connect(composition, &model::Composition::width_changed, this, &CompositionItem::size_changed);
    connect(composition, &model::Composition::height_changed, this, &CompositionItem::size_changed);
}

void CompositionItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if ( composition )
        composition->paint(painter, composition->time(), model::VisualNode::Canvas, nullptr);
}

void CompositionItem::size_changed()
{
    prepareGeometryChange();
    shape_changed();
}

} // namespace kelvane::gui::graphics
