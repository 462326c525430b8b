/*
 * Turns a drag into a star held as centre p1, radius and angle. Each on_drag recomputes radius and
 * angle and rebuilds the preview that paint draws; on_drag_complete builds the model shape from
 * the same numbers and clears the preview. The angle member is in radians and is turned into
 * degrees for the model shape.
 */
#include "star_tool.hpp"

#include <cmath>
#include <limits>

#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "editor/core/model/shapes/polystar.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "registry.hpp"
#include "star_tool_widget.hpp"

namespace kelvane::gui::tools {

namespace {

AutoRegister<StarTool> registration(2, std::numeric_limits<int>::min() + 2);

constexpr double pi = 3.14159265358979323846;

/// The angle rounded to a whole multiple of 15 degrees, ties away from zero.
double snapped(double radians)
{
    // 50 degrees is 3.33 steps and becomes 45; 53 degrees is 3.53 steps and becomes 60.
    return std::round(radians * 180 / pi / 15) * 15 * pi / 180;
}

} // namespace

QString StarTool::id() const
{
    return QStringLiteral("draw-star");
}

QIcon StarTool::icon() const
{
    return QIcon::fromTheme(QStringLiteral("draw-polygon-star"));
}

QString StarTool::name() const
{
    return QObject::tr("Star");
}

QKeySequence StarTool::key_sequence() const
{
    return QKeySequence(QObject::tr("*"), QKeySequence::PortableText);
}

int StarTool::group() const
{
    return 2;
}

QWidget* StarTool::on_create_widget()
{
    return new StarToolWidget();
}

// Null when the settings widget is missing or of another type, so callers fall back to a
// five-pointed star of ratio 0.5.
StarToolWidget* StarTool::star_widget()
{
    return qobject_cast<StarToolWidget*>(get_settings_widget());
}

void StarTool::paint(const PaintEvent& event)
{
    if ( !dragging || !event.view )
        return;
    QPainterPath path;
    star.add_to_painter_path(path);
    // The preview is in scene coordinates, so it is mapped to the viewport for drawing.
    draw_shape(event, event.view->viewportTransform().map(path));
}

void StarTool::key_press(const KeyEvent& event)
{
    const int key = event.event->key();
    if ( key == Qt::Key_Escape || key == Qt::Key_Back )
    {
        dragging = false;
        star.clear();
        star.set_closed(false);
        if ( event.view )
            event.view->viewport()->update();
        event.event->accept();
    }
    else if ( key == Qt::Key_Control && dragging )
    {
        // Snaps at once, without waiting for a mouse move; the next on_drag starts again from the
        // mouse position.
        angle = snapped(angle);
        update_shape();
        if ( event.view )
            event.view->viewport()->update();
    }
}

void StarTool::on_drag_start()
{
    // A gesture that ends without an on_drag keeps radius 0, which on_drag_complete turns away.
    radius = 0;
    angle = 0;
}

void StarTool::on_drag(const MouseEvent& event)
{
    // With y growing downwards, a drag up by 10 has an atan2 of -90 degrees and gives 0, and one
    // to the right gives 90; results lie between -90 and 270.
    const QPointF d = p2 - p1;
    radius = std::hypot(d.x(), d.y());
    // The first outer point follows the drag; an angle of 0 points up.
    angle = std::atan2(d.y(), d.x()) + pi / 2;
    if ( event.event->modifiers() & Qt::ControlModifier )
        angle = snapped(angle);
    update_shape();
}

void StarTool::update_shape()
{
    StarToolWidget* options = star_widget();
    const auto type =
        model::PolyStar::StarType(options ? options->star_type() : model::PolyStar::Star);
    const double ratio = options ? options->spoke_ratio() : 0.5;
    const int points = options ? options->points() : 5;
    star = model::PolyStar::draw(type, p1, float(radius * ratio), float(radius), float(angle),
                                 points, 0, 0, false);
}

void StarTool::on_drag_complete(const MouseEvent& event)
{
    model::Document* document = event.window ? event.window->document() : nullptr;
    // A star of no size shows nothing and could never be picked again.
    if ( document && radius > 0 )
    {
        StarToolWidget* options = star_widget();
        const double ratio = options ? options->spoke_ratio() : 0.5;
        auto shape = std::make_unique<model::PolyStar>(document);
        shape->position.set(p1);
        shape->outer_radius.set(float(radius));
        shape->angle.set(float(angle * 180 / pi));
        shape->inner_radius.set(float(ratio * radius));
        shape->type.set(
            model::PolyStar::StarType(options ? options->star_type() : model::PolyStar::Star));
        shape->points.set(options ? options->points() : 5);
        create_shape(QObject::tr("Draw Star"), event, std::move(shape));
    }
    // The preview goes whether or not a shape was made.
    star.clear();
    star.set_closed(false);
}

} // namespace kelvane::gui::tools
