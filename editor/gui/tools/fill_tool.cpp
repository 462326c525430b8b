/*
 * Applies the window's current colour and pen to the shape under the mouse. Moving the mouse picks
 * the highlighted shape, painting previews the style on it, and releasing the button changes the
 * fill and stroke found beside the shape or adds new ones. The settings widget decides which of
 * the two are wanted, and Shift swaps that choice. The highlight is the state shared by these
 * steps, and it is dropped after use and when the tool is switched on or off.
 */
#include "editor/gui/tools/fill_tool.hpp"

#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/document_node_graphics_item.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/tools/fill_tool_widget.hpp"

namespace kelvane::gui::tools {

namespace {
AutoRegister<FillTool> registration(3, -2147483647);
} // namespace

namespace {

/// Where a release would put the style: the existing stylers found beside the shape.
struct SiblingStylers
{
    // Null when no fill was wanted or none was found; the same goes for the stroke.
    model::Fill* fill = nullptr;
    model::Stroke* stroke = nullptr;
};

/// The first fill and the first stroke of the list, before or after the shape alike, while
/// each is wanted.
SiblingStylers find_stylers(const model::ShapeListProperty& owner, bool want_fill, bool want_stroke)
{
    SiblingStylers found;
    for ( model::ShapeElement* element : owner )
    {
        if ( want_fill && !found.fill )
            found.fill = qobject_cast<model::Fill*>(element);
        if ( want_stroke && !found.stroke )
            found.stroke = qobject_cast<model::Stroke*>(element);
        // Stops as soon as nothing wanted is still missing, so later stylers in the list are not
        // looked at.
        if ( (!want_fill || found.fill) && (!want_stroke || found.stroke) )
            break;
    }
    return found;
}

} // namespace

QString FillTool::id() const
{
    return QStringLiteral("fill");
}

QIcon FillTool::icon() const
{
    return QIcon::fromTheme(QStringLiteral("fill-color"));
}

QString FillTool::name() const
{
    return QObject::tr("Fill");
}

QKeySequence FillTool::key_sequence() const
{
    // The text tool keeps F8; two actions of one window on one key would trigger neither.
    return QKeySequence(QObject::tr("F9"), QKeySequence::PortableText);
}

int FillTool::group() const
{
    return 3;
}

QWidget* FillTool::on_create_widget()
{
    return new FillToolWidget();
}

FillToolWidget* FillTool::widget()
{
    // The cast holds because on_create_widget makes a FillToolWidget.
    return static_cast<FillToolWidget*>(get_settings_widget());
}

model::Shape* FillTool::highlighted() const
{
    return highlight;
}

// A press does nothing; the style is applied on release, to the shape found by the last move.
void FillTool::mouse_press(const MouseEvent&) {}

void FillTool::mouse_move(const MouseEvent& event)
{
    // Starts from nothing on each move, so leaving a shape also drops its highlight.
    highlight = nullptr;
    for ( graphics::DocumentNodeGraphicsItem* item :
          under_mouse(event, true, graphics::DocumentNodeGraphicsItem::Shape).nodes )
    {
        if ( auto shape = qobject_cast<model::Shape*>(item->node()) )
        {
            // A shape whose editors are shown belongs to another gesture; the tool stays off it.
            if ( !event.scene->has_editors(shape) )
                highlight = shape;
            // The first shape in the list decides, even when it was turned down, so the tool does
            // not reach past it to another shape.
            break;
        }
    }
    // The preview is drawn in paint, so the view must be refreshed both when a highlight appears
    // and when it goes.
    if ( event.view )
        event.view->viewport()->update();
}

void FillTool::mouse_release(const MouseEvent& event)
{
    if ( highlight && event.window )
        apply_style(event);
}

void FillTool::apply_style(const MouseEvent& event)
{
    model::Shape* shape = highlight;
    model::Document* doc = event.window->document();
    model::ShapeListProperty* owner = shape->owner();
    // The stylers sit in the list that owns the shape, so a shape outside any list cannot be
    // styled.
    if ( !doc || !owner )
        return;

    // Groups the fill and stroke changes into one undo step.
    command::UndoMacroGuard macro(tr("Apply Style"), doc);
    const QColor color = event.window->current_color();
    const QPen pen = event.window->current_pen_style();
    const SiblingStylers found = find_stylers(*owner, widget()->fill(), widget()->stroke());
    // Found before anything is added, and used for both new stylers, so they are placed relative
    // to the position the shape had at the start.
    const int index = owner->find_index(shape);

    if ( found.fill )
    {
        // Drops the link to a shared brush style, so that the colour set next belongs to the
        // styler itself.
        found.fill->use.set_undoable(QVariant::fromValue<model::BrushStyle*>(nullptr));
        found.fill->color.set_undoable(QVariant::fromValue(color));
    }
    else if ( widget()->fill() )
    {
        auto fill = std::make_unique<model::Fill>(doc);
        doc->set_best_name(fill.get(), tr("%1 Fill").arg(shape->name.get()));
        // The new fill is not in the document yet, so its colour is set without an undo step; only
        // adding it is recorded, and undoing that takes the finished fill away.
        fill->color.set(color);
        // The command takes ownership of the new fill, so the local pointer is empty afterwards.
        doc->push_command(
            new command::AddObject<model::ShapeElement>(owner, std::move(fill), index));
    }

    if ( found.stroke )
    {
        found.stroke->use.set_undoable(QVariant::fromValue<model::BrushStyle*>(nullptr));
        found.stroke->set_pen_style_undoable(pen);
    }
    else if ( widget()->stroke() )
    {
        auto stroke = std::make_unique<model::Stroke>(doc);
        doc->set_best_name(stroke.get(), tr("%1 Stroke").arg(shape->name.get()));
        stroke->set_pen_style(pen);
        doc->push_command(
            new command::AddObject<model::ShapeElement>(owner, std::move(stroke), index));
    }

    event.window->set_current_document_node(shape->docnode_visual_parent());
    // A second release without a mouse move in between finds no highlight and does not apply the
    // style again.
    highlight = nullptr;
}

void FillTool::mouse_double_click(const MouseEvent&) {}

void FillTool::paint(const PaintEvent& event)
{
    if ( !highlight || !event.view || !event.window )
        return;

    const model::FrameTime time = highlight->time();
    QPainterPath path;
    highlight->to_bezier(time).add_to_painter_path(path);
    // The shape's own matrix is applied first and the view's second, taking the path from shape
    // coordinates to viewport pixels.
    path = (highlight->transform_matrix(time) * event.view->viewportTransform()).map(path);

    // The preview follows the widget: an unwanted stroke draws no outline and an unwanted fill
    // stays transparent.
    event.painter->setPen(widget()->stroke() ? event.window->current_pen_style() : QPen(Qt::NoPen));
    event.painter->setBrush(widget()->fill() ? QBrush(event.window->current_color())
                                             : QBrush(Qt::transparent));
    event.painter->drawPath(path);
}

// Shared by key press and key release, so Shift swaps the choice going down and swaps it again
// coming up. Other keys are ignored, and the repaint shows the new choice in the preview at once.
void FillTool::swap_on_shift(const KeyEvent& event)
{
    if ( event.event->key() != Qt::Key_Shift )
        return;
    widget()->swap_fill_color();
    if ( event.view )
        event.view->viewport()->update();
}

void FillTool::key_press(const KeyEvent& event)
{
    swap_on_shift(event);
}

void FillTool::key_release(const KeyEvent& event)
{
    swap_on_shift(event);
}

QCursor FillTool::cursor()
{
    return Qt::CrossCursor;
}

// A highlight left from earlier use must not be painted or styled before the mouse has moved
// again.
void FillTool::enable_event(const Event&)
{
    highlight = nullptr;
}

void FillTool::disable_event(const Event&)
{
    highlight = nullptr;
}

} // namespace kelvane::gui::tools
