/*
 * Turns a finished shape into document nodes and paints the preview of one still being drawn. Both
 * paths read the same option panel and fall back to the same choices when there is none, so they
 * agree on whether fill and stroke show. Insertion first settles the target list and index, then
 * adds the nodes from the outside in, with the shape last, each through its own command inside one
 * macro.
 */
#include "draw_tool_base.hpp"

#include <QGraphicsView>
#include <QPainter>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "shape_tool_widget.hpp"

namespace kelvane::gui::tools {

namespace {

using ShapeList = model::ObjectListProperty<model::ShapeElement>;

// Adds through a command on the document. The element is moved in, so a caller that needs the node
// afterwards takes a raw pointer before calling.
void push_add(model::Document* document, ShapeList* list,
              std::unique_ptr<model::ShapeElement> element, int index)
{
    document->push_command(
        new command::AddObject<model::ShapeElement>(list, std::move(element), index));
}

/// The transform of the node that owns a shape list, ancestors included; identity for none.
QTransform owner_transform(ShapeList* list)
{
    if ( auto owner = qobject_cast<model::VisualNode*>(list->object()) )
        return owner->transform_matrix(owner->time());
    return {};
}

} // namespace

QCursor DrawToolBase::cursor()
{
    return Qt::CrossCursor;
}

void DrawToolBase::shape_style_change_event(const Event& event)
{
    if ( event.view )
        event.view->viewport()->update();
}

QWidget* DrawToolBase::on_create_widget()
{
    return new ShapeToolWidget();
}

ShapeToolWidget* DrawToolBase::shape_widget()
{
    return qobject_cast<ShapeToolWidget*>(get_settings_widget());
}

void DrawToolBase::create_shape(const QString& text, const Event& event,
                                std::unique_ptr<model::ShapeElement> shape)
{
    SelectionManager* window = event.window;
    model::Document* document = window ? window->document() : nullptr;
    ShapeList* container = window ? window->current_shape_container() : nullptr;
    // Checked before the macro opens, so a call without a shape, document or target list adds no
    // undo step.
    if ( !shape || !document || !container )
        return;

    ShapeToolWidget* options = shape_widget();
    const bool make_layer = options && options->create_layer();
    // Without a panel the shape gets a group with a visible fill and stroke, but no layer.
    const bool make_group = !options || options->create_group();
    const bool with_fill = !options || options->create_fill();
    const bool with_stroke = !options || options->create_stroke();

    command::UndoMacroGuard macro(text, document);
    const QString name = document->get_best_name(shape.get(), shape->name.get());
    int index = container->size();
    // Stays usable after the unique_ptr is moved away, because the move leaves the object at its
    // address.
    model::VisualNode* current = shape.get();

    if ( make_layer )
    {
        model::Composition* composition = window->current_composition();
        if ( !composition )
            return;
        auto layer = std::make_unique<model::Layer>(document);
        layer->animation->first_frame.set(composition->animation->first_frame.get());
        layer->animation->last_frame.set(composition->animation->last_frame.get());
        layer->name.set(name);
        current = layer.get();
        container = &layer->shapes;
        index = 0;
        push_add(document, &composition->shapes, std::move(layer), composition->shapes.size());
    }

    if ( make_layer || make_group )
    {
        auto group = std::make_unique<model::Group>(document);
        group->name.set(name);
        const QTransform inverse = owner_transform(container).inverted();
        group->transform->set_transform_matrix(inverse);
        // Anchor and position move the group's pivot without changing the mapping: the shape's
        // centre still goes where the inverse sends it. With an owner moved by (100, 50) and a
        // centre at (300, 200), the anchor is (300, 200) and the position (200, 150), which the
        // owner carries back to (300, 200). The group then turns and scales about the middle of
        // the shape.
        const QPointF centre = shape->local_bounding_rect(0).center();
        group->transform->anchor_point.set(centre);
        group->transform->position.set(inverse.map(centre));

        auto fill = std::make_unique<model::Fill>(document);
        fill->name.set(QObject::tr("Fill"));
        fill->color.set(window->current_color());
        fill->use.set(window->linked_brush_style(false));
        // An unwanted fill or stroke is hidden, not left out, so the shape's index of 2 below
        // holds for every combination.
        fill->visible.set(with_fill);

        auto stroke = std::make_unique<model::Stroke>(document);
        stroke->name.set(QObject::tr("Stroke"));
        stroke->set_pen_style(window->current_pen_style());
        stroke->use.set(window->linked_brush_style(true));
        stroke->visible.set(with_stroke);

        model::Group* raw_group = group.get();
        if ( !make_layer )
            current = raw_group;
        push_add(document, container, std::move(group), index);
        push_add(document, &raw_group->shapes, std::move(fill), 0);
        push_add(document, &raw_group->shapes, std::move(stroke), 1);
        container = &raw_group->shapes;
        index = 2;
    }

    shape->name.set(name);
    push_add(document, container, std::move(shape), index);
    window->set_current_document_node(current);
}

void DrawToolBase::draw_shape(const PaintEvent& event, const QPainterPath& path)
{
    QPainter* painter = event.painter;
    ShapeToolWidget* options = shape_widget();
    const bool with_fill = !options || options->create_fill();
    const bool with_stroke = !options || options->create_stroke();
    if ( !painter )
        return;

    if ( with_fill || with_stroke )
    {
        painter->setBrush(with_fill && event.window ? QBrush(event.window->current_color())
                                                    : QBrush(Qt::transparent));
        if ( with_stroke && event.window )
        {
            QPen pen = event.window->current_pen_style();
            // The path is in view coordinates, so the pen has to grow with the zoom: a width of 3
            // at zoom 2 paints 6 wide.
            pen.setWidthF(pen.widthF() * event.window->current_zoom());
            painter->setPen(pen);
        }
        else
        {
            painter->setPen(Qt::NoPen);
        }
        painter->drawPath(path);
        return;
    }

    // Neither fill nor stroke: a dashed outline that shows on any background.
    painter->setBrush(Qt::transparent);
    QPen pen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    pen.setDashPattern({4, 4});
    painter->setPen(pen);
    painter->drawPath(path);
    pen.setColor(Qt::black);
    // The offset of one dash length puts black into the gaps of the white pass: white covers 0 to
    // 4, black 4 to 8.
    pen.setDashOffset(4);
    painter->setPen(pen);
    painter->drawPath(path);
}

} // namespace kelvane::gui::tools
