/*
 * Chooses, by a node's class, how its scene item and its on-canvas editor are made. The
 * constructor pairs node classes with an item maker and an editor maker; the two make methods then
 * look up the pair through builder_for, which climbs from the node's own class to its base
 * classes. A node that matches nothing gets a plain item and no editor. Small local functions hold
 * the set-up that several classes share or that needs more than a constructor call.
 */
#include "graphics_item_factory.hpp"

#include "document_node_graphics_item.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "editor_makers.hpp"

namespace kelvane::gui::graphics {

namespace {

DocumentNodeGraphicsItem* make_shape_item(model::VisualNode* node)
{
    // No bounding region of its own: an item that draws nothing never has its region asked
    // for, and keeping one costs every shape an allocation.
    return new ShapeGraphicsItem(node);
}

// Receives layers as well as plain groups: no maker is registered for Layer, so the lookup climbs
// to Group. Only a layer gets an item tied to its time range; any other group is built like a
// shape, and both then follow the group's matrix and opacity.
DocumentNodeGraphicsItem* make_group_item(model::Group* group)
{
    DocumentNodeGraphicsItem* item;
    if ( auto layer = qobject_cast<model::Layer*>(group) )
    {
        // A layer outside its in and out points is hidden however visible it is.
        item = new DocumentNodeGraphicsItem(group);
        // Set directly first, since the signal reports only later changes.
        item->set_visible_permitted(layer->animation->time_visible());
        QObject::connect(layer->animation.get(), &model::AnimationContainer::time_visible_changed,
                         item, &DocumentNodeGraphicsItem::set_visible_permitted);
        item->set_selection_mode(DocumentNodeGraphicsItem::None);
    }
    else
    {
        item = make_shape_item(group);
        item->set_selection_mode(DocumentNodeGraphicsItem::Group);
    }
    item->set_follows(DocumentNodeGraphicsItem::Follows::GroupMatrixAndOpacity);
    return item;
}

DocumentNodeGraphicsItem* make_transformed_item(model::VisualNode* node)
{
    auto item = new DocumentNodeGraphicsItem(node);
    item->set_follows(DocumentNodeGraphicsItem::Follows::LocalMatrix);
    return item;
}

} // namespace

// Built on the first call, when the constructor fills the table, and shared from then on.
GraphicsItemFactory& GraphicsItemFactory::instance()
{
    static GraphicsItemFactory factory;
    return factory;
}

// The order of these entries has no effect on lookups, which try the node's own class before its
// bases.
GraphicsItemFactory::GraphicsItemFactory()
{
    register_builder<model::Rect>(&make_shape_item, &editors::make_rect_editor);
    register_builder<model::Ellipse>(&make_shape_item, &editors::make_ellipse_editor);
    register_builder<model::PolyStar>(&make_shape_item, &editors::make_star_editor);
    register_builder<model::Path>(&make_shape_item, &editors::make_path_editor);
    register_builder<model::Group>(&make_group_item, &editors::make_group_editor);
    register_builder<model::Image>(&make_transformed_item, &editors::make_image_editor);
    register_builder<model::Styler>(
        [](model::Styler* styler) {
            auto item = new DocumentNodeGraphicsItem(styler);
            item->setFlag(QGraphicsItem::ItemIsSelectable, false);
            QObject::connect(styler, &model::ShapeOperator::shape_changed, item,
                             &DocumentNodeGraphicsItem::shape_changed);
            return item;
        },
        &editors::make_styler_editor);
    register_builder<model::Composition>(
        [](model::Composition* comp) -> DocumentNodeGraphicsItem* {
            return new CompositionItem(comp);
        },
        &editors::make_composition_editor);
    register_builder<model::PreCompLayer>(
        [](model::PreCompLayer* layer) -> DocumentNodeGraphicsItem* {
            return new PreCompGraphicsItem(layer);
        },
        &editors::make_precomp_editor);
    register_builder<model::TextShape>(&make_shape_item, &editors::make_text_editor);
}

// The nearest registered class wins: a Layer has no entry, so the search goes on to Group and
// returns its builder. A null node, or a class with no registered base, gives null, which the
// callers turn into the defaults. The factory keeps ownership of the result.
const GraphicsItemFactory::AbstractBuilder*
GraphicsItemFactory::builder_for(model::VisualNode* node) const
{
    for ( const QMetaObject* meta = node ? node->metaObject() : nullptr; meta;
          meta = meta->superClass() )
    {
        auto found = builders.find(meta);
        if ( found != builders.end() )
            return found->second.get();
    }
    return nullptr;
}

DocumentNodeGraphicsItem* GraphicsItemFactory::make_graphics_item(model::VisualNode* node) const
{
    if ( const AbstractBuilder* builder = builder_for(node) )
        return builder->make_graphics_item(node);
    return make_graphics_item_default(node);
}

std::unique_ptr<GraphicsEditor>
GraphicsItemFactory::make_graphics_editor(model::VisualNode* node) const
{
    if ( const AbstractBuilder* builder = builder_for(node) )
        return builder->make_graphics_editor(node);
    return make_graphics_editor_default(node);
}

DocumentNodeGraphicsItem* GraphicsItemFactory::make_graphics_item_default(model::VisualNode* node)
{
    return new DocumentNodeGraphicsItem(node);
}

// An empty pointer is a normal result, for a null node too, so callers have to test it before use.
std::unique_ptr<GraphicsEditor>
GraphicsItemFactory::make_graphics_editor_default(model::VisualNode*)
{
    return {};
}

} // namespace kelvane::gui::graphics
