/*
 * Records the mouse positions of a left-button stroke and turns them into a path shape on release.
 * The point list doubles as the state: while it is empty no stroke is under way, so moves and
 * painting do nothing. A release with at least two points thins them and hands the path to
 * create_shape(); with fewer it counts as a click and goes to edit_clicked(). Escape empties the
 * list.
 */
#include "editor/gui/tools/freehand_tool.hpp"

#include <limits>

#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>

#include "editor/core/math/bezier/operations.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/tools/registry.hpp"

namespace kelvane::gui::tools {

namespace {

AutoRegister<FreehandTool> registration(1, std::numeric_limits<int>::min() + 1);

/// Interior points whose triangle with their neighbours is smaller than this go.
constexpr double simplify_tolerance = 128.0;

} // namespace

void FreehandTool::mouse_press(const MouseEvent& event)
{
    if ( event.event->button() == Qt::LeftButton )
        stroke_points.add_point(event.pos);
}

void FreehandTool::mouse_move(const MouseEvent& event)
{
    if ( stroke_points.empty() )
        return;
    stroke_points.add_point(event.pos);
    event.view->viewport()->update();
}

void FreehandTool::mouse_release(const MouseEvent& event)
{
    if ( stroke_points.size() < 2 )
    {
        stroke_points.clear();
        edit_clicked(event);
        return;
    }

    math::bezier::simplify(stroke_points, simplify_tolerance);
    auto path = std::make_unique<model::Path>(event.window->document());
    path->shape.set(stroke_points);
    // Emptied only after the path has taken the points, and before the repaint, so that paint() no
    // longer draws the preview.
    stroke_points.clear();
    create_shape(QObject::tr("Draw Freehand"), event, std::move(path));
    event.view->viewport()->update();
}

void FreehandTool::mouse_double_click(const MouseEvent& event)
{
    edit_clicked(event);
}

void FreehandTool::paint(const PaintEvent& event)
{
    if ( stroke_points.empty() )
        return;
    QPainterPath path;
    stroke_points.add_to_painter_path(path);
    // Points are recorded in scene coordinates, while the preview is drawn in those of the view.
    draw_shape(event, event.view->mapFromScene(path));
}

void FreehandTool::key_press(const KeyEvent& event)
{
    if ( event.event->key() != Qt::Key_Escape )
        return;
    stroke_points.clear();
    event.view->viewport()->update();
    event.event->accept();
}

} // namespace kelvane::gui::tools
