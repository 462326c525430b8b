/*
 * Puts the path editors for the edit tool's selection on the canvas and keeps them lined up with
 * their nodes. Selection walks the node: shapes use the editors the scene makes, groups recurse
 * into their children, and nodes with an animated position get a motion path editor. The bezier
 * editors found or made on the way end in add_bezier_editor, which stores their placement and its
 * inverse in path_cache and renews both when the node's transform changes.
 */
#include "editor/core/model/animation/animated_position.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/tools/edit_tool_private.hpp"

namespace kelvane::gui::tools {

using graphics::BezierItem;

QTransform editor_placement(const BezierItem* editor)
{
    model::VisualNode* node = editor->target_object();
    if ( !node )
        return {};
    const auto time = node->time();
    // Qt applies the left matrix of a product first, so for a full matrix made of local then
    // parent, the inverted local matrix cancels the local part. With a local shift of (10, 0) and
    // a parent shift of (5, 5), full is (15, 5) and the motion path gets (5, 5).
    const QTransform full = node->transform_matrix(time);
    // A motion path is drawn in the coordinates the node's position lives in: its parent's.
    if ( editor->target_position_property() )
        return node->local_transform_matrix(time).inverted() * full;
    return full;
}

void EditTool::on_selected(graphics::DocumentScene* scene, model::VisualNode* node)
{
    d->impl_extract_selection_recursive_item(scene, node);
}

void EditTool::Private::impl_extract_selection_recursive_item(graphics::DocumentScene* scene,
                                                              model::VisualNode* node)
{
    if ( qobject_cast<model::Shape*>(node) || qobject_cast<model::ShapeOperator*>(node) ||
         qobject_cast<model::TextShape*>(node) )
    {
        scene->show_editors(node);
        // Only these four types have bezier editors to register; for the others, showing the
        // scene's editors is enough.
        const bool has_paths =
            qobject_cast<model::Path*>(node) || qobject_cast<model::Rect*>(node) ||
            qobject_cast<model::Ellipse*>(node) || qobject_cast<model::PolyStar*>(node);
        if ( !has_paths )
            return;
        // The bezier editors are direct children of the node's root editor, next to items of other
        // kinds, so the type check is what makes the static_cast valid.
        if ( QGraphicsItem* root = scene->get_editor(node) )
            for ( QGraphicsItem* child : root->childItems() )
                if ( child->type() == BezierItem::TypeValue )
                    add_bezier_editor(static_cast<BezierItem*>(child));
    }
    else if ( auto group = qobject_cast<model::Group*>(node) )
    {
        show_position_editor(scene, node, group->transform.get());
        for ( const auto& child : group->shapes )
            impl_extract_selection_recursive_item(scene, child);
    }
    else if ( auto layer = qobject_cast<model::PreCompLayer*>(node) )
    {
        show_position_editor(scene, node, layer->transform.get());
    }
    else if ( auto image = qobject_cast<model::Image*>(node) )
    {
        show_position_editor(scene, node, image->transform.get());
    }
}

void EditTool::Private::show_position_editor(graphics::DocumentScene* scene,
                                             model::VisualNode* node, model::Transform* transform)
{
    // A motion path needs two keyframes to have a segment; with fewer there is nothing to draw.
    if ( !transform || transform->position.keyframe_count() < 2 )
        return;
    auto item = std::make_unique<BezierItem>(&transform->position, node);
    BezierItem* editor = item.get();
    editor->setTransform(editor_placement(editor));
    // The editor is also the context object, so the connection ends with it and the lambda cannot
    // run on a destroyed item.
    QObject::connect(node, &model::VisualNode::transform_matrix_changed, editor,
                     [editor] { editor->setTransform(editor_placement(editor)); });
    // Ownership passes to the scene here and item is empty afterwards; the raw pointer taken
    // earlier is what the next line uses.
    scene->show_custom_editor(node, std::move(item));
    add_bezier_editor(editor);
}

void EditTool::Private::refresh_cache_entry(BezierItem* editor)
{
    PathCache& entry = cache_entry(editor);
    entry.transform = editor_placement(editor);
    entry.inverse = entry.transform.inverted();
}

void EditTool::Private::add_bezier_editor(BezierItem* editor)
{
    // Must be read before refresh_cache_entry, which creates the entry. Asked afterwards it would
    // be true for new editors too, and the signal would not be connected. An editor added twice is
    // refreshed but connected once.
    const bool known = path_cache.count(editor);
    refresh_cache_entry(editor);
    model::VisualNode* node = editor->target_object();
    if ( known || !node )
        return;
    QObject::connect(node, &model::VisualNode::transform_matrix_changed, editor,
                     [this, editor] { refresh_cache_entry(editor); });
}

} // namespace kelvane::gui::tools
