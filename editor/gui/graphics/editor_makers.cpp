/*
 * Builds the tree of handle items that edits one node on the canvas. A maker creates a root bound
 * to the node, makes the class's items as children of that root, and returns the root. The items
 * are handed pointers into the node, so a maker needs a live, non-null one. The raw new calls are
 * not leaks: Qt deletes child items along with their parent.
 */
#include "editor_makers.hpp"

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "bezier_item.hpp"
#include "composition_transform_item.hpp"
#include "gradient_editor.hpp"
#include "position_item.hpp"
#include "rect_rounder.hpp"
#include "size_pos_item.hpp"
#include "star_radius_item.hpp"
#include "text_attributes_editor.hpp"
#include "transform_graphics_item.hpp"

namespace kelvane::gui::graphics::editors {

namespace {

std::unique_ptr<GraphicsEditor> root_for(model::VisualNode* node)
{
    return std::make_unique<GraphicsEditor>(node);
}

/// A position animated along two or more keyframes shows its motion path.
void add_motion_path(model::AnimatedProperty<QPointF>* position, GraphicsEditor* root)
{
    // Tested once, as the editor is built: one keyframe gives no path, two give one.
    // EditorStandIns::can_stand_for tests for fewer than two, so both thresholds must change
    // together.
    if ( position->keyframe_count() >= 2 )
        new BezierItem(position, nullptr, root);
}

} // namespace

std::unique_ptr<GraphicsEditor> make_rect_editor(model::Rect* rect)
{
    auto root = root_for(rect);
    // Siblings of equal z value paint in the order they are made. handle_set_of in
    // editor_stand_ins.cpp repeats this order, position, rounding, then size box, so reordering
    // here needs the same there.
    add_motion_path(&rect->position, root.get());
    new PositionItem(&rect->position, root.get());
    new RectRounder(rect, root.get());
    new SizePosItem(&rect->size, &rect->position, root.get());
    return root;
}

std::unique_ptr<GraphicsEditor> make_ellipse_editor(model::Ellipse* ellipse)
{
    auto root = root_for(ellipse);
    add_motion_path(&ellipse->position, root.get());
    new PositionItem(&ellipse->position, root.get());
    new SizePosItem(&ellipse->size, &ellipse->position, root.get());
    return root;
}

std::unique_ptr<GraphicsEditor> make_star_editor(model::PolyStar* star)
{
    auto root = root_for(star);
    add_motion_path(&star->position, root.get());
    new PositionItem(&star->position, root.get());
    new StarRadiusItem(star, root.get());
    return root;
}

std::unique_ptr<GraphicsEditor> make_path_editor(model::Path* path)
{
    auto root = root_for(path);
    auto bezier = new BezierItem(&path->shape, root.get());
    // With bezier as the receiver, Qt drops the connection when either end is destroyed, so
    // closing the editor needs no disconnect.
    QObject::connect(path, &model::Path::shape_changed, bezier, &BezierItem::update_bezier);
    return root;
}

/// Groups, images and pre-composition layers all edit their transform the same way.
template <class T>
std::unique_ptr<GraphicsEditor> make_transform_editor(T* node)
{
    auto root = root_for(node);
    // Both pointers come from the same node; T needs a transform member whose get() yields the
    // transform.
    new TransformGraphicsItem(node->transform.get(), node, root.get());
    return root;
}

std::unique_ptr<GraphicsEditor> make_group_editor(model::Group* group)
{
    // Layers take this editor too, and edited_transform in editor_stand_ins.cpp treats them as
    // groups.
    return make_transform_editor(group);
}

std::unique_ptr<GraphicsEditor> make_image_editor(model::Image* image)
{
    return make_transform_editor(image);
}

std::unique_ptr<GraphicsEditor> make_styler_editor(model::Styler* styler)
{
    auto root = root_for(styler);
    new GradientEditor(styler, root.get());
    return root;
}

std::unique_ptr<GraphicsEditor> make_composition_editor(model::Composition* composition)
{
    auto root = root_for(composition);
    new CompositionTransformItem(composition, root.get());
    return root;
}

std::unique_ptr<GraphicsEditor> make_precomp_editor(model::PreCompLayer* layer)
{
    return make_transform_editor(layer);
}

std::unique_ptr<GraphicsEditor> make_text_editor(model::TextShape* text)
{
    auto root = root_for(text);
    new TextAttributesEditor(text, root.get());
    return root;
}

} // namespace kelvane::gui::graphics::editors
